#pragma once

// A private session bus that also admits another user, and programs run as that user, for tests
// that show what a process of another user gets. Link `qvtestotheruser`.
//
//   qv::testing::OtherUserBus bus;          // before anything in the process uses the session bus
//   if (!bus.usable()) GTEST_SKIP() << bus.whyNot();
//   auto r = bus.runAsOtherUser({"dbus-send", "--session", ...});
//
// An ordinary session bus admits only the user it runs as; this one's configuration admits every
// user, so that the other user's process reaches it at all. Switching user needs root (as in CI) and
// setpriv; without them the bus is not started and usable() is false.

#include "qv/testing/ChildProcess.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QStringList>

#include <csignal>
#include <cstdlib>
#include <pwd.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace qv::testing {

class OtherUserBus {
public:
    struct Result {
        int exitCode = -1;
        QByteArray output; // standard output and error
    };

    OtherUserBus() {
        if (::geteuid() != 0) {
            whyNot_ = QStringLiteral("running a process as another user needs root");
            return;
        }
        if (const passwd* pw = ::getpwnam("nobody")) {
            uid_ = pw->pw_uid;
            gid_ = pw->pw_gid;
        } else {
            whyNot_ = QStringLiteral("no spare user (nobody) on this machine");
            return;
        }
        if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty() ||
            QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty()) {
            whyNot_ = QStringLiteral("setpriv or dbus-daemon is missing");
            return;
        }
        const QString dir = QDir::tempPath() + QStringLiteral("/otheruser-bus");
        QDir().mkpath(dir);
        config_ = dir + QStringLiteral("/bus.conf");
        QFile file(config_);
        if (!file.open(QIODevice::WriteOnly) || file.write(kConfig) != qint64(sizeof kConfig - 1)) {
            whyNot_ = QStringLiteral("cannot write %1").arg(config_);
            return;
        }
        file.close();
        // setpriv gives the daemon the parent-death signal, so it never outlives the test.
        ChildProcess::Options quiet;
        quiet.errors = ChildProcess::Errors::Discarded;
        daemon_.start(QStringLiteral("setpriv"),
                      {QStringLiteral("--pdeathsig"), QStringLiteral("TERM"), QStringLiteral("dbus-daemon"),
                       QStringLiteral("--config-file=") + config_, QStringLiteral("--nofork"),
                       QStringLiteral("--nopidfile"), QStringLiteral("--print-address=1")},
                      quiet);
        QByteArray line;
        while (!line.contains('\n') && daemon_.waitForOutput(10000))
            line += daemon_.takeOutput();
        address_ = QString::fromUtf8(line.left(line.indexOf('\n'))).trimmed();
        if (address_.isEmpty()) {
            whyNot_ = QStringLiteral("the bus daemon did not start");
            return;
        }
        ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit().constData(), 1);
    }

    ~OtherUserBus() { daemon_.terminate(5000); }

    OtherUserBus(const OtherUserBus&) = delete;
    OtherUserBus& operator=(const OtherUserBus&) = delete;

    bool usable() const { return !address_.isEmpty(); }
    const QString& whyNot() const { return whyNot_; }
    uid_t otherUid() const { return uid_; }

    // Starts `command` as the other user, with the bus address and a temporary folder it may use.
    // Its standard error is merged into its output.
    bool startAsOtherUser(ChildProcess& process, const QStringList& command) const {
        QStringList args{QStringLiteral("--reuid=%1").arg(uid_),
                         QStringLiteral("--regid=%1").arg(gid_),
                         QStringLiteral("--clear-groups"),
                         QStringLiteral("--pdeathsig"),
                         QStringLiteral("TERM"),
                         QStringLiteral("--")};
        args += command;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address_);
        env.insert(QStringLiteral("TMPDIR"), QStringLiteral("/tmp"));
        env.remove(QStringLiteral("HOME"));
        ChildProcess::Options options;
        options.environment = env.toStringList();
        options.errors = ChildProcess::Errors::Merged;
        return process.start(QStringLiteral("setpriv"), args, options);
    }

    // Runs `command` as the other user to its end (bounded).
    Result runAsOtherUser(const QStringList& command, int timeoutMs = 10000) const {
        ChildProcess process;
        Result result;
        if (!startAsOtherUser(process, command)) return result;
        if (!process.waitForFinished(timeoutMs)) process.kill();
        result.exitCode = process.exitCode();
        result.output = process.takeOutput();
        return result;
    }

private:
    static constexpr char kConfig[] =
        R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

    ChildProcess daemon_;
    QString config_;
    QString address_;
    QString whyNot_;
    uid_t uid_ = 0;
    gid_t gid_ = 0;
};

} // namespace qv::testing
