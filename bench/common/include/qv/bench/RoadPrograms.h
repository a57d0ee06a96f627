#pragma once

// The suite's main road for a benchmark: the registration engine and the scan daemon in its no-device
// mode on a private bus and a home of their own below a root folder, fed from a folder of sheets; the
// daemon's output kept as lines stamped when they arrive. Header-only: the program links Qt Core,
// qvtestdbus and SQLite, and defines QV_BIN_DIR (the programs' folder). Several roads may run at once, each
// started before the next is made: the first takes the process's private bus, each later one a bus of
// its own.

#include "qv/testing/DBusFixture.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <utility>
#include <vector>

namespace qv::bench {

using RoadClock = std::chrono::steady_clock;

inline double secondsSince(RoadClock::time_point t) {
    return std::chrono::duration<double>(RoadClock::now() - t).count();
}

// A program's standard output, nullopt when it could not start, failed or took longer than the bound.
inline std::optional<QByteArray> runProgram(const QString& program, const QStringList& args,
                                            int boundMs = 300000, const QStringList& environment = {}) {
    QProcess p;
    if (!environment.isEmpty()) p.setEnvironment(environment);
    p.setStandardErrorFile(QProcess::nullDevice());
    p.start(program, args);
    if (!p.waitForStarted(30000)) return std::nullopt;
    if (!p.waitForFinished(boundMs)) {
        p.kill();
        p.waitForFinished(5000);
        return std::nullopt;
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return std::nullopt;
    return p.readAllStandardOutput();
}

// Ends the program with a message when a benchmark cannot run.
[[noreturn]] inline void cannotRun(const char* program, const QString& why) {
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(why));
    std::exit(1);
}

class RoadPrograms {
public:
    // The home, bus and no-device settings below `root`; the process's environment is the programs'.
    // The programs are those of `binDir` (another build's, say).
    explicit RoadPrograms(const QString& root, const char* program, const QString& binDir = QV_BIN_DIR)
        : root_(root), binDir_(binDir), program_(program) {
        const QString home = root + "/home";
        for (const char* d : {"/home/.local/share", "/home/.config", "/home/.cache", "/home/.local/state",
                              "/run", "/testmode", "/feed"})
            QDir().mkpath(root + d);
        QFile::setPermissions(root + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ::setenv("HOME", qPrintable(home), 1);
        ::setenv("XDG_DATA_HOME", qPrintable(home + "/.local/share"), 1);
        ::setenv("XDG_CONFIG_HOME", qPrintable(home + "/.config"), 1);
        ::setenv("XDG_CACHE_HOME", qPrintable(home + "/.cache"), 1);
        ::setenv("XDG_STATE_HOME", qPrintable(home + "/.local/state"), 1);
        ::setenv("XDG_RUNTIME_DIR", qPrintable(root + "/run"), 1);
        static int roads = 0;
        if (roads++ == 0) ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
        ::unsetenv("QVH_RESIDENT_USB");
        ::setenv("QVH_TEST_MODE_DIR", qPrintable(root + "/testmode"), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        std::string error;
        if (!qv::testing::ensureSessionBus(&error))
            cannotRun(program_, "no private bus: " + QString::fromStdString(error));
        if (roads > 1) startOwnBus();
        QFile settings(root + "/testmode/QueltQvTestMode.plist");
        if (!settings.open(QIODevice::WriteOnly)) cannotRun(program_, "cannot write the no-device settings");
        settings.write(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
            "\t<key>NoDeviceMode</key>\n\t<integer>1</integer>\n\t<key>RawFolderPath</key>\n\t<string>" +
            (root + "/feed").toHtmlEscaped().toUtf8() +
            "</string>\n\t<key>SerialNo</key>\n\t<string>NODEV000001</string>\n</dict>\n</plist>\n");
        settings.close();
        store_ = home + "/.local/share/Quelt/Quvindra Zove/Managed/QuvindraDazu.sqlite";
        logFile_.setFileName(root + "/QvhResident.log");
        logFile_.open(QIODevice::WriteOnly);
    }
    ~RoadPrograms() {
        for (QProcess* p : {&daemon_, &engine_, &bus_}) {
            if (p->state() == QProcess::NotRunning) continue;
            ::kill(pid_t(p->processId()), SIGTERM);
            if (!p->waitForFinished(15000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }
    RoadPrograms(const RoadPrograms&) = delete;
    RoadPrograms& operator=(const RoadPrograms&) = delete;

    // Starts the engine and the daemon; the seconds until the daemon's scanner is connected, or
    // nullopt when it is not.
    std::optional<double> start() {
        const auto t0 = RoadClock::now();
        engine_.setStandardOutputFile(root_ + "/QvhRegister.log");
        engine_.setStandardErrorFile(root_ + "/QvhRegister.log", QIODevice::Append);
        engine_.start(binDir_ + "/QvhRegister", {});
        daemon_.setProcessChannelMode(QProcess::MergedChannels);
        daemon_.start(binDir_ + "/QvhResident", {});
        if (!waitFor("no-device mode's scanner .* is connected", 60000)) return std::nullopt;
        return secondsSince(t0);
    }

    // The feed folder holds these sheets (front and back JPEGs) for the next scan.
    void feed(const std::vector<std::pair<QString, QString>>& sheets) {
        const QString folder = root_ + "/feed";
        for (const QString& f : QDir(folder).entryList(QDir::Files))
            QFile::remove(folder + "/" + f);
        for (size_t s = 0; s < sheets.size(); ++s) {
            const QString stem = folder + QString::asprintf("/sheet-%03zu-", s + 1);
            QFile::copy(sheets[s].first, stem + "1.jpg");
            QFile::copy(sheets[s].second, stem + "2.jpg");
        }
    }

    // Presses the scanner's button; a press the daemon does not log is repeated, at most three times.
    // False when none was taken.
    bool pressButton() {
        const size_t from = lines();
        for (int attempt = 0; attempt < 3; ++attempt) {
            ::kill(pid_t(daemon_.processId()), SIGUSR1);
            if (waitFor("scanner button is pressed", 30000, from)) return true;
        }
        return false;
    }

    // Waits until the store holds more than `before` contents.
    bool waitForContentAfter(int before, size_t from, int boundMs) {
        return waitForStore("SELECT count(*) > ?1 FROM Content;", before, from, boundMs,
                            [](qint64 more) { return more != 0; });
    }
    // Waits until the newest content's process status holds `finishedBit`.
    bool waitForNewestFinished(qint64 finishedBit, size_t from, int boundMs) {
        return waitForStore(
            "SELECT processStatus & ?1 FROM Content WHERE Z_PK = (SELECT max(Z_PK) FROM Content);",
            finishedBit, from, boundMs, [](qint64 bits) { return bits != 0; });
    }
    // One number read from the store by this process through a read-only connection, asked again
    // every few milliseconds, so that the moment a change is seen is not rounded up to the next start
    // of a query program (nor the road's processors shared with one). True once `done` holds for the
    // number; false when the daemon or the engine ends, a scan error is logged from line `from` on,
    // the bound passes, or the store cannot be read, first.
    template <typename Done>
    bool waitForStore(const char* query, qint64 parameter, size_t from, int boundMs, Done done) {
        const auto end = RoadClock::now() + std::chrono::milliseconds(boundMs);
        sqlite3* db = nullptr;
        sqlite3_stmt* statement = nullptr;
        bool reached = false;
        for (;;) {
            if (!statement && QFile::exists(store_)) {
                if (sqlite3_open_v2(store_.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
                        SQLITE_OK ||
                    sqlite3_prepare_v2(db, query, -1, &statement, nullptr) != SQLITE_OK)
                    break;
                sqlite3_busy_timeout(db, 1000);
                sqlite3_bind_int64(statement, 1, parameter);
            }
            if (statement) {
                reached = sqlite3_step(statement) == SQLITE_ROW && done(sqlite3_column_int64(statement, 0));
                sqlite3_reset(statement);
            }
            if (reached || RoadClock::now() > end || !running() || !engineRunning() ||
                find("scan error", from))
                break;
            readLog(5);
        }
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return reached;
    }

    // The arrival of the first line from `from` on that holds `pattern`.
    std::optional<RoadClock::time_point> find(const QString& pattern, size_t from) const {
        const QRegularExpression re(pattern);
        for (size_t i = from; i < lines_.size(); ++i)
            if (re.match(lines_[i].text).hasMatch()) return lines_[i].at;
        return std::nullopt;
    }
    bool waitFor(const QString& pattern, int ms, size_t from = 0) {
        const auto end = RoadClock::now() + std::chrono::milliseconds(ms);
        while (!find(pattern, from)) {
            if (RoadClock::now() > end || !running()) return false;
            readLog(100);
        }
        return true;
    }
    size_t lines() const { return lines_.size(); }
    // The text of the lines from `from` on that hold `pattern`, in their order.
    QStringList linesMatching(const QString& pattern, size_t from) const {
        const QRegularExpression re(pattern);
        QStringList out;
        for (size_t i = from; i < lines_.size(); ++i)
            if (re.match(lines_[i].text).hasMatch()) out << lines_[i].text;
        return out;
    }
    // Reads what the daemon has written meanwhile, waiting at most `ms` for it.
    void readMore(int ms) { readLog(ms); }
    // The newest content's value of a store column; empty when there is none.
    QString newestContentValue(const QString& column) const {
        const auto out =
            runProgram("sqlite3", {"-readonly", store_,
                                   "SELECT " + column + " FROM Content ORDER BY Z_PK DESC LIMIT 1;"});
        return out ? QString::fromUtf8(out->trimmed()) : QString();
    }
    bool running() const { return daemon_.state() != QProcess::NotRunning; }
    bool engineRunning() const { return engine_.state() != QProcess::NotRunning; }
    // The store's file, for a program that reads it itself.
    const QString& storePath() const { return store_; }

    int contents() const {
        if (!QFile::exists(store_)) return 0;
        const auto out = runProgram("sqlite3", {"-readonly", store_, "SELECT count(*) FROM Content;"});
        return out ? out->trimmed().toInt() : 0;
    }
    // The file of the newest content, searched below the home; empty when there is none.
    QString newestPdf() const {
        const auto out = runProgram(
            "sqlite3", {"-readonly", store_, "SELECT fileName FROM Content ORDER BY Z_PK DESC LIMIT 1;"});
        if (!out) return {};
        const auto found = runProgram("find", {root_ + "/home", "-type", "f", "-name",
                                               QString::fromUtf8(out->trimmed()), "-print", "-quit"});
        return found ? QString::fromUtf8(found->trimmed()) : QString();
    }

private:
    // A bus of this road's own, named in the environment its programs start with.
    void startOwnBus() {
        bus_.start("dbus-daemon", {"--session", "--nofork", "--nopidfile", "--print-address"});
        QByteArray address;
        while (!address.contains('\n') && bus_.waitForReadyRead(10000))
            address += bus_.readAllStandardOutput();
        if (!address.contains('\n')) cannotRun(program_, "no private bus for a second road");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address.left(address.indexOf('\n')).constData(), 1);
    }

    struct Line {
        RoadClock::time_point at;
        QString text;
    };

    void readLog(int ms) {
        daemon_.waitForReadyRead(ms);
        const QByteArray more = daemon_.readAll();
        if (more.isEmpty()) return;
        logFile_.write(more);
        logFile_.flush();
        partial_ += more;
        const auto now = RoadClock::now();
        for (qsizetype nl; (nl = partial_.indexOf('\n')) >= 0; partial_.remove(0, nl + 1))
            lines_.push_back({now, QString::fromUtf8(partial_.left(nl))});
    }

    QString root_, binDir_, store_;
    const char* program_;
    QProcess engine_, daemon_, bus_;
    QFile logFile_;
    QByteArray partial_;
    std::vector<Line> lines_;
};

} // namespace qv::bench
