// A large library opened at once: the home application started on a store of 10,000 or 100,000
// contents, timed from its launch until the window's content list has painted its first rows.
//
// The store is made by the store's own layer (titles, memos, tags and dates, every content filed in
// the library's folder as the registration engine files scans; no thumbnail made yet), in a home and
// on a private bus and X server of this program's own. The registration engine runs beside it, as
// it does from the user's login on.
//   ours: QuvindraDazuMain, started as the user starts it; the moment is the line it logs once its
//         content list has painted rows;
//   peer: this program again as a plain toolkit program (--peer): it opens the same SQLite file, reads
//         the rows of the folder the home window opens (titles and dates, newest first) into a
//         QStandardItemModel and shows them in a QListView; the moment is the line it writes once the
//         list has painted rows.
// Both lines are stamped when they arrive here. With --before DIR, the programs of another build
// (DIR/bin, its libraries in DIR/lib) take a turn as well, each with its own registration engine
// started before its turn. One start of ours comes first, untimed (it starts the scan daemon, which
// then runs on as from the user's login); then each repetition runs the sides in turn, the order
// rotated each time; medians, the 10th-90th percentile range and the ratios to the peer are printed,
// then the machine's load.
//
// libraryopen_bench [--before DIR] [contents [repetitions]]   (default 10000 contents, 5
// repetitions, at least 3)

#include "QVDBManager/Constants.h"
#include "QVDBManager/DataStackManager.h"
#include "QVDBManager/Entities.h"
#include "QVDBManager/TransactionContext.h"
#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/Paths.h"
#include "qv/bench/MachineLoad.h"
#include "qv/bench/Percentiles.h"
#include "qv/bench/PrivateHome.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/DBusFixture.h"

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEvent>
#include <QFileInfo>
#include <QListView>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kPeerShown[] = "peer: first rows painted";
constexpr char kOursShown[] = "the content list painted its first rows";

[[noreturn]] void cannotRun(const QString& why) {
    std::fprintf(stderr, "libraryopen_bench: %s\n", qPrintable(why));
    std::exit(1);
}

QString storePath() {
    return QString::fromStdString(qv::paths::suiteSupportDir()) +
           QStringLiteral("/Managed/QuvindraDazu.sqlite");
}

// ---------------------------------------------------------------------------------------------
// The peer: a plain toolkit program over the same file.

// The list, telling once when a paint of it has drawn rows.
class PeerList : public QListView {
protected:
    void paintEvent(QPaintEvent* event) override {
        QListView::paintEvent(event);
        if (!told_ && model() && model()->rowCount() > 0) {
            told_ = true;
            std::fprintf(stderr, "%s\n", kPeerShown);
            std::fflush(stderr);
        }
    }

private:
    bool told_ = false;
};

int runPeer(int argc, char** argv) {
    QApplication app(argc, argv);
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(storePath().toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return 2;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(
            db,
            "SELECT title, createDate FROM Content WHERE isInTrash = 0 AND docCollection IS NULL "
            "AND contentFolder = (SELECT Z_PK FROM Folder WHERE isTopLevel = 1 ORDER BY sortIndex, "
            "Z_PK LIMIT 1) ORDER BY createDate DESC",
            -1, &st, nullptr) != SQLITE_OK)
        return 2;
    QStandardItemModel model;
    QList<QStandardItem*> rows;
    while (sqlite3_step(st) == SQLITE_ROW) {
        auto* item =
            new QStandardItem(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))));
        item->setData(sqlite3_column_double(st, 1), Qt::UserRole);
        rows << item;
    }
    sqlite3_finalize(st);
    sqlite3_close(db);
    model.invisibleRootItem()->appendRows(rows);
    PeerList view;
    view.setUniformItemSizes(true);
    view.setModel(&model);
    view.resize(1000, 700);
    view.show();
    return app.exec();
}

// ---------------------------------------------------------------------------------------------
// The library

// `count` documents in the library's folder, newest last, a tag each of twelve.
void makeLibrary(int count) {
    const QString library = QDir::homePath() + QStringLiteral("/Documents/Quvindra Zove folder");
    QDir().mkpath(library);
    auto stack = qv::db::DataStackManager::setUp(storePath());
    if (!stack) cannotRun(QStringLiteral("cannot make the store"));
    stack->performAndWait([&](qv::db::TransactionContext& t) {
        auto folder = t.create<qv::db::QVFolderMO>();
        folder->setValue("name", QFileInfo(library).fileName());
        folder->setValue("indexPath", qv::db::fileURLForPath(library, true));
        folder->setValue("folderId", QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper());
        folder->setValue("folderType", 1);
        folder->setValue("isTopLevel", true);
        folder->setValue("isExpanded", true);
        folder->setValue("sortIndex", 0);
        std::vector<std::shared_ptr<qv::db::QVLabelMO>> labels;
        for (int i = 0; i < 12; ++i) {
            auto label = t.create<qv::db::QVLabelMO>();
            label->setValue("name", QStringLiteral("Tag %1").arg(i));
            label->setValue("sortIndex", i);
            labels.push_back(label);
        }
        const QDateTime start(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < count; ++i) {
            auto c =
                t.create<qv::db::QVContentMO>(*qv::db::entityNameFromRawValue(QStringLiteral("Document")));
            const QDateTime date = start.addSecs(qint64(i) * 600);
            c->setValue("contentId", QStringLiteral("open-%1").arg(i, 6, 10, QLatin1Char('0')));
            c->setValue("title", QStringLiteral("Statement %1").arg(i));
            c->setValue("documentMemo", QStringLiteral("memo %1").arg(i % 97));
            c->setValue("fileName", QStringLiteral("Statement %1.pdf").arg(i));
            c->setValue("fileType", 1);
            c->setValue("totalPages", 1);
            c->setValue("createDate", date);
            c->setValue("modifiedDate", date);
            c->setValue("documentDate", date.date().startOfDay());
            c->setValue("processStatus", qv::db::QVContentProcessStatus::finished);
            c->addObject("labels", labels[size_t(i) % labels.size()]);
            c->setObject("contentFolder", folder);
        }
    });
}

// ---------------------------------------------------------------------------------------------
// The runs

// A private X server for the programs, ended with this program.
void startDisplay() {
    const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (server.isEmpty()) cannotRun(QStringLiteral("Xvfb is not installed (package xvfb)"));
    int fds[2];
    if (::pipe(fds) != 0) cannotRun(QStringLiteral("no pipe"));
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const QByteArray fd = QByteArray::number(fds[1]);
        const QByteArray path = server.toLocal8Bit();
        ::execl(path.constData(), "Xvfb", "-displayfd", fd.constData(), "-screen", "0", "1280x800x24",
                "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    QByteArray number;
    char c;
    while (::read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    ::close(fds[0]);
    if (number.isEmpty()) cannotRun(QStringLiteral("Xvfb did not start"));
    qputenv("DISPLAY", ":" + number);
}

// Starts `program` and gives the seconds until a line of its output holds `pattern`; nullopt when it
// ends or a minute passes first. The program is ended afterwards, and its output kept in `log`.
std::optional<double> timeUntilLine(const QString& program, const QStringList& arguments,
                                    const QProcessEnvironment& environment, const char* pattern,
                                    QByteArray& log) {
    QProcess p;
    if (!environment.isEmpty()) p.setProcessEnvironment(environment);
    p.setProcessChannelMode(QProcess::MergedChannels);
    const auto t0 = Clock::now();
    p.start(program, arguments);
    std::optional<double> seconds;
    QByteArray pending;
    const auto end = t0 + std::chrono::seconds(60);
    while (!seconds && Clock::now() < end && p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(5);
        pending += p.readAll();
        for (qsizetype nl; !seconds && (nl = pending.indexOf('\n')) >= 0; pending.remove(0, nl + 1)) {
            const QByteArray line = pending.left(nl);
            log += QByteArray::number(std::chrono::duration<double, std::milli>(Clock::now() - t0).count(),
                                      'f', 0) +
                   " ms  " + line + '\n';
            if (line.contains(pattern)) seconds = std::chrono::duration<double>(Clock::now() - t0).count();
        }
    }
    ::kill(pid_t(p.processId()), SIGTERM);
    if (!p.waitForFinished(15000)) {
        p.kill();
        p.waitForFinished(5000);
    }
    log += pending + p.readAll();
    return seconds;
}

// The environment of a build's programs: another build's (under --before) finds its own libraries
// first, in the lib folder beside its bin folder.
QProcessEnvironment environmentOf(const QString& folder) {
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    if (folder != QFileInfo(QStringLiteral(QV_HOME_APP_PATH)).path())
        e.insert(QStringLiteral("LD_LIBRARY_PATH"), QFileInfo(folder).path() + QStringLiteral("/lib"));
    return e;
}

void setWizardLaunched() {
    const QString dir =
        QString::fromStdString(qv::paths::suiteSupportDir()) + QStringLiteral("/ResidentNotices");
    QDir().mkpath(dir);
    qv::plist::writePlist(dir + QStringLiteral("/WizardStatus.plist"),
                          QVariantMap{{QStringLiteral("WizardLaunched"), 1}}, qv::plist::Format::Xml);
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && QByteArray(argv[1]) == "--peer") return runPeer(argc, argv);
    QTemporaryDir rootDir;
    if (!rootDir.isValid()) cannotRun(QStringLiteral("no temporary folder"));
    const QString root = rootDir.path();
    qv::bench::setPrivateHome(root);
    ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
    QString before;
    QStringList args;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--before" && i + 1 < argc)
            before = QFileInfo(QString::fromLocal8Bit(argv[++i])).absoluteFilePath();
        else
            args << QString::fromLocal8Bit(argv[i]);
    }
    // The other build's programs are the suite's programs too: their registrations count.
    if (!before.isEmpty()) qputenv("QV_PROGRAM_DIRS", (before + QStringLiteral("/bin")).toLocal8Bit());
    const int count = args.size() > 0 ? std::max(1, args[0].toInt()) : 10000;
    const int reps = std::max(3, args.size() > 1 ? args[1].toInt() : 5);
    startDisplay();
    qputenv("QT_QPA_PLATFORM", "xcb");
    std::string error;
    if (!qv::testing::ensureSessionBus(&error)) cannotRun("no private bus: " + QString::fromStdString(error));
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);

    QElapsedTimer made;
    made.start();
    makeLibrary(count);
    setWizardLaunched();
    std::printf("%d contents made in %.1f s\n", count, made.elapsed() / 1000.0);

    // The registration engine of the side about to run, started afresh when the side's build is
    // another (the engine is not timed).
    QProcess engine;
    QString engineFolder;
    // Ends the engine this program started, also before it gives up.
    const auto stopEngine = [&engine] {
        if (engine.state() == QProcess::NotRunning) return;
        ::kill(pid_t(engine.processId()), SIGTERM);
        if (!engine.waitForFinished(15000)) engine.kill();
        engine.waitForFinished(5000);
    };
    const auto useEngine = [&](const QString& folder) {
        if (engineFolder == folder && engine.state() != QProcess::NotRunning) return;
        if (engine.state() != QProcess::NotRunning) {
            stopEngine();
            const auto end = Clock::now() + std::chrono::seconds(30);
            while (QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DBREGISTE")) > 0 &&
                   Clock::now() < end)
                QThread::msleep(20);
        }
        engineFolder = folder;
        engine.setProcessEnvironment(environmentOf(folder));
        engine.setStandardOutputFile(root + "/QvhRegister.log", QIODevice::Append);
        engine.setStandardErrorFile(root + "/QvhRegister.log", QIODevice::Append);
        engine.start(folder + QStringLiteral("/QvhRegister"), {});
        const auto end = Clock::now() + std::chrono::seconds(60);
        while (QVXPCService::registeredProcessID(QStringLiteral("QVXPC_PROCESS_DBREGISTE")) <= 0) {
            if (Clock::now() > end || engine.state() == QProcess::NotRunning) {
                stopEngine();
                QFile log(root + "/QvhRegister.log");
                log.open(QIODevice::ReadOnly);
                cannotRun(QStringLiteral("the registration engine of %1 did not register:\n").arg(folder) +
                          QString::fromUtf8(log.readAll().right(3000)));
            }
            QThread::msleep(20);
        }
    };
    const QString oursFolder = QFileInfo(QStringLiteral(QV_HOME_APP_PATH)).path();
    struct Side {
        const char* name;
        QString folder; // the programs' folder; empty for the peer
    };
    std::vector<Side> sides = {{"ours", oursFolder}, {"peer", {}}};
    if (!before.isEmpty()) sides.push_back({"before", before + QStringLiteral("/bin")});
    const QString self = QCoreApplication::applicationFilePath();
    const auto runSide = [&](const Side& side) {
        QByteArray log;
        std::optional<double> t;
        if (side.folder.isEmpty()) {
            t = timeUntilLine(self, {QStringLiteral("--peer")}, {}, kPeerShown, log);
        } else {
            useEngine(side.folder);
            t = timeUntilLine(side.folder + QStringLiteral("/QuvindraDazuMain"), {},
                              environmentOf(side.folder), kOursShown, log);
        }
        if (!t) {
            std::fprintf(stderr, "%s showed no rows:\n%s\n", side.name, log.right(6000).constData());
            stopEngine();
            std::exit(1);
        }
        if (qEnvironmentVariableIsSet("LIBRARYOPEN_BENCH_LOG")) std::printf("%s\n", log.constData());
        return *t * 1000;
    };
    // One start that is not timed: the home application starts the scan daemon beside it, which
    // then runs on, as it does from the user's login.
    runSide(sides[0]);
    std::vector<std::vector<double>> times(sides.size());
    for (int r = 0; r < reps; ++r)
        for (size_t k = 0; k < sides.size(); ++k) {
            const size_t i = (k + size_t(r)) % sides.size();
            times[i].push_back(runSide(sides[i]));
        }
    std::printf("start to first rows painted, %d contents, %d repetitions (sides in turn)\n", count, reps);
    const auto peer = qv::bench::percentilesOf(times[1]);
    for (size_t i = 0; i < sides.size(); ++i) {
        if (i == 1) continue;
        const auto a = qv::bench::percentilesOf(times[i]);
        std::printf("  %-6s %8.1f ms [%.1f-%.1f]   plain Qt (QStandardItemModel, QListView) %8.1f ms "
                    "[%.1f-%.1f]   ratio %.2f\n",
                    sides[i].name, a.median, a.low, a.high, peer.median, peer.low, peer.high,
                    peer.median > 0 ? a.median / peer.median : 0.0);
    }
    std::printf("load %s\n", qv::bench::machineLoad().c_str());
    stopEngine();
    return 0;
}
