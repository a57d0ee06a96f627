#pragma once
// The real QvhRegister as a child process of a test, in a home of its own.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/plist/QtPlist.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"
#include "qv/testing/TestEnv.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
// Failures show texts as texts.
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
QT_END_NAMESPACE

namespace qv::reg::testing {

using qv::testing::waitUntil;
using namespace qv::xpc;

// One user's folders: the bus's name table and the runtime folder are the test program's, the
// home, documents and settings are the test's own.
struct UserHome {
    QString home = QString::fromStdString(qv::testing::makeTempDir("user"));
    QString data = home + "/.local/share";
    QString suite = data + "/Quelt/Quvindra Zove";
    QString documents = home + "/Documents";
    QString versionFile = suite + "/Managed/.DBVersion";
    QString store = suite + "/Managed/QuvindraDazu.sqlite";
    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home);
        env.insert("XDG_DATA_HOME", data);
        return env;
    }
};

class Engine {
public:
    // `heldToPermissions`: the engine runs without the file-access overrides of root (as CI runs the
    // tests), so that a folder's mode bits hold for it as for an ordinary user's engine.
    explicit Engine(const UserHome& user, const QProcessEnvironment& extra = {},
                    bool heldToPermissions = false) {
        QProcessEnvironment env = user.environment();
        for (const QString& k : extra.keys())
            env.insert(k, extra.value(k));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        if (heldToPermissions)
            process_.start(QStringLiteral("setpriv"),
                           {QStringLiteral("--bounding-set"),
                            QStringLiteral("-dac_override,-dac_read_search"), QStringLiteral("--"),
                            QStringLiteral(QV_REGISTER_PATH)});
        else
            process_.start(QStringLiteral(QV_REGISTER_PATH), {});
        process_.waitForStarted(qv::testing::programBoundMs(30000));
        pid_ = pid_t(process_.processId());
    }
    ~Engine() { stop(); }
    // Kept after the process has ended.
    pid_t pid() const { return pid_; }
    // Registered on the bus under its name.
    bool serving() {
        return waitUntil([&] { return QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) == pid(); },
                         10000);
    }
    // Registered on the bus, or ended before it registered (a fault plan's kill in its start-up):
    // false when neither came within the bound.
    bool servingOrEnded() {
        return waitUntil(
            [&] { return exited() || QVXPCService::registeredProcessID(QVXPC_PROCESS_DBREGISTE) == pid(); },
            30000);
    }
    // Ended by a signal (a fault plan's kill), not by an exit of its own.
    bool killedBySignal() { return exited() && process_.exitStatus() == QProcess::CrashExit; }
    // Waits for the end; the exit status, -1 when it did not end.
    int exitStatus() {
        if (!process_.waitForFinished(qv::testing::programBoundMs(10000))) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }
    void terminate() { process_.terminate(); }
    // The process has ended (by itself or by a fault plan's kill).
    bool exited() { return process_.state() == QProcess::NotRunning || process_.waitForFinished(0); }
    void kill() {
        ::kill(pid(), SIGKILL);
        process_.waitForFinished(qv::testing::programBoundMs(5000));
    }
    // Waits until a fault plan's stop holds the process (its state "T"); false when it ended or
    // did not stop.
    bool stopped() {
        return waitUntil(
            [&] {
                QFile f(QStringLiteral("/proc/%1/stat").arg(pid()));
                if (!f.open(QIODevice::ReadOnly)) return false;
                const QByteArray stat = f.readAll();
                const qsizetype close = stat.lastIndexOf(')'); // the name may hold blanks
                return close > 0 && stat.mid(close + 2, 1) == "T";
            },
            30000);
    }
    void resume() { ::kill(pid(), SIGCONT); }
    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(qv::testing::programBoundMs(5000))) kill();
    }

private:
    QProcess process_;
    pid_t pid_ = 0;
};

#ifdef QV_FAKEHELPER_PATH
// qvfakehelper under the name of the program it plays, in the test's private program folder.
inline QString helperAs(const QString& name) {
    const QString path = QString::fromStdString(qv::testing::testRoot()) + "/helpers/" + name;
    QDir().mkpath(QFileInfo(path).path());
    if (!QFile::exists(path) && ::link(QV_FAKEHELPER_PATH, QFile::encodeName(path).constData()) != 0)
        QFile::copy(QStringLiteral(QV_FAKEHELPER_PATH), path);
    return path;
}
#endif

// Runs a tool to its end; its exit status, -1 when it did not start or end normally within ten minutes.
inline int run(const QString& program, const QStringList& args, QByteArray* out = nullptr) {
    QProcess p;
    p.start(program, args);
    // A tool ends when its work is done, however loaded the machine: ten minutes is far beyond any
    // tool's work here, and still ends a hung one.
    if (!p.waitForFinished(600000)) return -1;
    if (out) *out = p.readAllStandardOutput();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// The plist as plistutil writes it, each pair's first text written as its second (and with
// `maskDates` every date as "@DATE@"), against the reviewed golden at `golden`; a golden named in
// QV_UPDATE_GOLDENS (or missing) is written instead.
inline void expectPlistGolden(const QString& plist, const QString& golden,
                              const QList<QPair<QString, QString>>& replacements, bool maskDates = false) {
    QByteArray out;
    EXPECT_EQ(run("plistutil", {"-i", plist, "-f", "xml"}, &out), 0) << plist.toStdString();
    QString xml = QString::fromUtf8(out);
    for (const auto& [from, to] : replacements)
        xml.replace(from, to);
    if (maskDates) xml.replace(QRegularExpression("<date>[^<]*</date>"), "<date>@DATE@</date>");
    const QString name = QFileInfo(golden).completeBaseName();
    QFile f(golden);
    QDir().mkpath(QFileInfo(golden).path());
    if (qEnvironmentVariable("QV_UPDATE_GOLDENS").split(QRegularExpression("[, ]")).contains(name) ||
        !f.exists()) {
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(xml.toUtf8());
        ADD_FAILURE() << "golden written, review it: " << golden.toStdString();
        return;
    }
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(xml, QString::fromUtf8(f.readAll())) << name.toStdString();
}

// The lines sqlite3 prints for a statement on a store file.
inline QStringList sqlRows(const QString& database, const QString& statement) {
    QByteArray out;
    EXPECT_EQ(run("sqlite3", {database, statement}, &out), 0) << statement.toStdString();
    return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
}

// What sqlite3 prints for a statement on a store file, trimmed.
inline QString sqlText(const QString& database, const QString& statement) {
    QByteArray out;
    EXPECT_EQ(run("sqlite3", {database, statement}, &out), 0) << statement.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The store's row number of an object: its id ends in "/p<row>".
inline QString rowOf(const QString& objectId) {
    return objectId.mid(objectId.lastIndexOf("/p") + 2);
}

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below `root` (relative path and checksum), sorted: the disk as the test sees it. The
// store, the logs and the recognition's progress records (they carry the engine's process id, which
// each start changes) are left out, and the store's version file too when `withoutVersionFile`.
inline QStringList treeHash(const QString& root, bool withoutVersionFile = false) {
    QStringList out;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString p = it.next();
        if (p.endsWith(".sqlite") || p.contains(".sqlite-") || p.contains("/Logs/") ||
            p.contains("/ProgressInfo/") || (withoutVersionFile && p.endsWith("/.DBVersion")))
            continue;
        QFile f(p);
        f.open(QIODevice::ReadOnly);
        out << QDir(root).relativeFilePath(p) + ' ' +
                   QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex();
    }
    out.sort();
    return out;
}

// A file of messages for a scripted peer to send, new for each call.
inline QString messagesFile(const QVariantList& messages) {
    static int counter = 0;
    const QString path =
        QString::fromStdString(qv::testing::testRoot()) + QStringLiteral("/messages-%1.plist").arg(++counter);
    qv::plist::writePlist(path, messages, qv::plist::Format::Xml);
    return path;
}

// The home application played by a scripted peer that sends `messages` to the engine in order,
// answers as `rules` say (the peer's "--on" rules) and stays to record what comes back.
inline std::unique_ptr<qv::testing::BusPeer> homeApplication(const QVariantList& messages,
                                                             const QStringList& rules = {}) {
    QStringList args{"--name", QVXPC_PROCESS_DAZU, "--send-file",
                     QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)};
    for (const QString& r : rules)
        args << "--on" << r;
    auto peer = std::make_unique<qv::testing::BusPeer>("QuvindraDazuMain", args, QString());
    EXPECT_TRUE(peer->ready());
    return peer;
}

// The home application as a scripted peer that only records what the engine sends it.
inline std::unique_ptr<qv::testing::BusPeer> homeListener() {
    return std::make_unique<qv::testing::BusPeer>("QuvindraDazuMain",
                                                  QStringList{"--name", QVXPC_PROCESS_DAZU}, QString());
}

// The records of a scripted peer with the action.
inline QVariantList withAction(const QVariantList& records, const QString& action) {
    QVariantList out;
    for (const QVariant& r : records)
        if (r.toMap().value("ACTION") == action) out << r;
    return out;
}

// The final reply of a session (an "_RE" message without a progress count) once it is in; empty
// when none came within `ms`.
inline QVariantMap finalReply(qv::testing::BusPeer& peer, const QString& session, int ms) {
    QVariantMap out;
    waitUntil(
        [&] {
            for (const QVariant& r : peer.records()) {
                const QVariantMap m = r.toMap();
                if (m.value("SESSIONID") == session && m.value("ACTION").toString().endsWith("_RE") &&
                    !m.contains("COMPLETE_COUNT")) {
                    out = m;
                    return true;
                }
            }
            return false;
        },
        ms);
    return out;
}

// A one-page PDF as the scan daemon writes it into its working folder.
inline const QByteArray kOnePagePdf =
    "%PDF-1.4\n"
    "1 0 obj << /Type /Catalog /Pages 2 0 R >> endobj\n"
    "2 0 obj << /Type /Pages /Kids [3 0 R] /Count 1 >> endobj\n"
    "3 0 obj << /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] >> endobj\n"
    "trailer << /Root 1 0 R >>\n%%EOF\n";

// The engine on the test's bus with the home application listening and the scan daemon as a
// scripted peer: the set-up of the scan road's program tests.
class ScanDaemonTest : public ::testing::Test {
protected:
    UserHome user;
    QString home = user.documents + "/Quvindra Zove folder";
    std::unique_ptr<Engine> engine;
    std::unique_ptr<qv::testing::BusPeer> homeApp;
    int waitBoundMs = 60000; // how long waitFor waits for what it is asked

    void SetUp() override { start(); }
    void start(const QProcessEnvironment& extra = {}) {
        engine = std::make_unique<Engine>(user, extra);
        ASSERT_TRUE(engine->serving());
        ASSERT_TRUE(waitUntil([&] { return QFileInfo(home).isDir(); }, 10000));
        if (!homeApp) {
            homeApp = homeListener();
            ASSERT_TRUE(homeApp->ready());
        }
    }
    // A daemon peer that sends the messages at start and stays to record the replies.
    std::unique_ptr<qv::testing::BusPeer> daemon(const QVariantList& messages, QStringList extra = {}) {
        QStringList args{"--name", QVXPC_PROCESS_DEVICE, "--send-file",
                         QString(QVXPC_PROCESS_DBREGISTE) + ':' + messagesFile(messages)};
        auto peer = std::make_unique<qv::testing::BusPeer>("QvhResident", args + extra, QString());
        EXPECT_TRUE(peer->ready());
        return peer;
    }
    // The peer's records of the action once `n` are in (or what came within the bound).
    QVariantList waitFor(qv::testing::BusPeer& peer, const QString& action, int n = 1) {
        waitUntil([&] { return withAction(peer.records(), action).size() >= n; }, waitBoundMs);
        return withAction(peer.records(), action);
    }
};

} // namespace qv::reg::testing
