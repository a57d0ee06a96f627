// Launching programs against the private bus: the scripted peer stands in for a companion.
#include "qv/launch/Launch.h"

#include "qv/launch/Processes.h"
#include "qv/testing/BusPeer.h"
#include "qv/testing/BusTestEnvironment.h"

#include "qv/defaults/Defaults.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <gtest/gtest.h>

using namespace qv::launch;
using qv::testing::waitUntil;

namespace {

// The peer is told to register under the very name runningPid later looks up; with two different
// names ensureRunning would time out.
Program peerProgram(const QString& name, const QString& registerName) {
    return {QStringLiteral("test.") + name,
            qv::testing::busPeerAs(name),
            {QStringLiteral("--name"), registerName},
            registerName};
}

// Ends a started program on every way out of a test, a failed ASSERT included, since a detached
// program would outlive it. Setting pid to 0 disarms it.
struct Reaper {
    pid_t pid = 0;
    ~Reaper() {
        if (pid > 0) qv::testing::signalOwnProcess(pid, SIGKILL);
    }
};

} // namespace

TEST(Launch, AbsentProgramIsLaunchedAndARunningOneIsNot) {
    const Program program =
        peerProgram(QStringLiteral("QvhRegister"), QStringLiteral("QVXPC_PROCESS_DBREGISTE"));
    ASSERT_EQ(runningPid(program), 0);
    QString error;
    // Allows up to 119 pauses of 100 ms, about 12 seconds, but the wait ends as soon as the peer
    // shows up in the name table.
    Reaper first{ensureRunning(program, 120, 100, &error)};
    ASSERT_GT(first.pid, 0) << error.toStdString();
    EXPECT_EQ(nameTablePid(program.registerName), first.pid);
    // Already running and registered: the same process, no second one.
    EXPECT_EQ(ensureRunning(program, 120, 100, &error), first.pid);
    // The identifier comes from the registry's entries, not from the process, so an empty registry
    // has none to give.
    EXPECT_EQ(Registry().bundleIdOfPid(first.pid), QString());
    Registry registry;
    registry.setProgram(program);
    EXPECT_EQ(registry.bundleIdOfPid(first.pid), program.bundleId);
}

TEST(Launch, MissingExecutableAndAProgramThatNeverRegisters) {
    QString error;
    const Program missing{QStringLiteral("test.missing"),
                          QStringLiteral("/nonexistent/QvhResident"),
                          {},
                          QStringLiteral("QVXPC_PROCESS_DEVICE")};
    // The missing file is noticed before anything is started, so none of the 120 rounds is spent.
    EXPECT_EQ(ensureRunning(missing, 120, 100, &error), 0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("App does not exist! [/nonexistent/QvhResident")))
        << error.toStdString();

    // Alive but never on the bus: bounded by the rounds, then "TimeOut!".
    const Program silent{QStringLiteral("test.sleep"),
                         QStringLiteral("/bin/sleep"),
                         {QStringLiteral("60")},
                         QStringLiteral("QVXPC_PROCESS_MENUBAR")};
    // Three checks with two pauses of 10 ms between them; sleep runs, but the name table gets no
    // entry for it.
    EXPECT_EQ(ensureRunning(silent, 3, 10, &error), 0);
    EXPECT_TRUE(error.startsWith(QStringLiteral("TimeOut! [/bin/sleep]"))) << error.toStdString();
    // The timeout returns 0 instead of a pid, so the sleep still running has to be found by its
    // name.
    const pid_t stray = findProcessID(QStringLiteral("sleep"));
    if (stray > 0) ::kill(stray, SIGKILL);
}

TEST(Launch, WatcherReportsTheEndOfANonChildProcess) {
    const Program program =
        peerProgram(QStringLiteral("QvhResident"), QStringLiteral("QVXPC_PROCESS_DEVICE"));
    QString error;
    Reaper peer{ensureRunning(program, 120, 100, &error)};
    ASSERT_GT(peer.pid, 0) << error.toStdString();
    TerminationWatcher watcher(peer.pid);
    pid_t ended = 0;
    QObject::connect(&watcher, &TerminationWatcher::terminated, [&](pid_t pid) { ended = pid; });
    // The condition never holds, so this serves events for the whole 50 ms, in which a premature
    // report would arrive.
    qv::testing::waitUntil([] { return false; }, 50);
    EXPECT_EQ(ended, 0);
    ::kill(peer.pid, SIGKILL);
    ASSERT_TRUE(waitUntil([&] { return ended != 0; }, 10000));
    EXPECT_EQ(ended, peer.pid);
    EXPECT_TRUE(watcher.isTerminated());
    // The process is gone and its number may be given out again, so the Reaper must not signal it.
    peer.pid = 0;
    // Even if the name table still holds the entry, a dead pid counts as not running.
    EXPECT_EQ(runningPid(program), 0);

    // A process that is gone already is reported too.
    TerminationWatcher gone(ended);
    bool reported = false;
    // Connecting after the constructor is early enough: for a process already gone the report
    // waits for the event loop.
    QObject::connect(&gone, &TerminationWatcher::terminated, [&] { reported = true; });
    EXPECT_TRUE(waitUntil([&] { return reported; }, 10000));
}

TEST(Launch, RegistryFileNeedsAbsoluteExecutables) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("registry.json"));
    auto write = [&](const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    Registry registry;
    write(
        R"({"a.b.C": {"executable": "/bin/true", "arguments": ["-x"], "registerName": "QVXPC_PROCESS_QCLOUD"}})");
    ASSERT_TRUE(registry.loadFile(path));
    ASSERT_TRUE(registry.program(QStringLiteral("a.b.C")));
    EXPECT_EQ(registry.program(QStringLiteral("a.b.C"))->arguments, QStringList{QStringLiteral("-x")});
    write(R"({"a.b.D": {"executable": "relative/tool"}})");
    QString error;
    EXPECT_FALSE(registry.loadFile(path, &error));
    EXPECT_FALSE(registry.program(QStringLiteral("a.b.D")));
    // Valid JSON, but an array where an object is required.
    write("[1]");
    EXPECT_FALSE(registry.loadFile(path, &error));
}

// A program found by its name is one of this session: started on its bus, or registered in its name
// table. A copy another session runs, here one started on another bus, is never taken for it.
TEST(Launch, AProgramOfAnotherSessionIsNotFoundByItsName) {
    QTemporaryDir dir;
    // A copy, not a link: the name is read from the exe entry in /proc, where a link would show as
    // its target.
    const QString exe = dir.filePath(QStringLiteral("qvlaunch-probe"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), exe));
    const auto start = [&](const QByteArray& bus) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (bus.isEmpty())
            env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        else
            env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromLatin1(bus));
        p.setProcessEnvironment(env);
        qint64 pid = 0;
        p.setProgram(exe);
        p.setArguments({QStringLiteral("60")});
        EXPECT_TRUE(p.startDetached(&pid));
        // Built straight in the caller's variable, so no temporary Reaper kills the process on
        // return.
        return Reaper{pid_t(pid)};
    };
    const QString name = QStringLiteral("qvlaunch-probe");
    {
        Reaper other = start("unix:path=/nonexistent/other-session-bus");
        ASSERT_TRUE(waitUntil([&] { return processNameOfPid(other.pid) == name; }, 10000));
        // Same user and same file name, but a different bus and no table entry, so the copy is
        // passed over.
        EXPECT_EQ(findProcessID(name), 0);
        // Registered in this session's name table, it is this session's, whatever its environment says.
        qv::Defaults table(nameTableSuiteName());
        ASSERT_TRUE(table.setValue(QStringLiteral("QVXPC_TEST_PROBE"), qint64(other.pid)));
        EXPECT_EQ(findProcessID(name), other.pid);
        table.setValue(QStringLiteral("QVXPC_TEST_PROBE"), QVariant());
    }
    // The Reaper in the block above has dealt with the first copy; this one carries our bus
    // address and is found without a table entry.
    Reaper own = start(qgetenv("DBUS_SESSION_BUS_ADDRESS"));
    ASSERT_TRUE(waitUntil([&] { return processNameOfPid(own.pid) == name; }, 10000));
    EXPECT_EQ(findProcessID(name), own.pid);
}
