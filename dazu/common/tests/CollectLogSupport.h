#pragma once
// Shared pieces of the collection tests: the scripted collector, runners of the test in place of
// pkexec, files and tool runs.

#include "dazu/common/CLCollectLog.h"

#include "qv/authorization/Authorization.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << s.toStdString();
}
QT_END_NAMESPACE

namespace collectlog_test {

inline bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000) {
    QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

inline bool writeFile(const QString& path, const QByteArray& data) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct ToolRun {
    int exitCode = -1;
    QByteArray output;
};
inline ToolRun runTool(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    ToolRun r;
    if (!p.waitForFinished(60000)) return r;
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.output = p.readAllStandardOutput() + p.readAllStandardError();
    return r;
}

// Runs the helper of the tests directly, unprivileged, as pkexec would after a granted prompt;
// the statuses of its own pkexec stand-in can be scripted per run.
class DirectRunner : public qv::authorization::PrivilegedRunner {
public:
    // Status answered by start() for the check and for a collection (0: run the helper).
    std::atomic<int> checkStatus{0};
    std::atomic<int> collectStatus{0};
    std::atomic<int> checks{0};
    std::atomic<int> collections{0};

    int start(const std::vector<std::string>& args, qv::authorization::Child& child) override {
        const bool check = args.size() == 1 && args[0] == qv::authorization::Authorization::kCheckArgument;
        ++(check ? checks : collections);
        if (const int status = check ? checkStatus.load() : collectStatus.load(); status != 0) return status;
        std::vector<std::string> argv{QV_COLLECTLOG_TEST_HELPER};
        argv.insert(argv.end(), args.begin(), args.end());
        return child.start(argv) ? 0 : qv::authorization::errAuthorizationToolExecuteFailure;
    }
    int statusOf(const qv::authorization::Child& child) override {
        return qv::authorization::statusFromPkexecExit(child.exitedNormally(), child.exitStatus());
    }
};

// A private home's collector: the stand-in program and its script.
class ScriptedCollector {
public:
    explicit ScriptedCollector(const QString& dir) : script_(dir + QStringLiteral("/collector-script.txt")) {
        qputenv("QV_SUPPORTBUNDLER", QV_FAKE_SUPPORTBUNDLER);
        qputenv("QV_FAKE_SUPPORTBUNDLER_SCRIPT", QFile::encodeName(script_));
        qv::dazu::collectLogEnvironment().toolPath = QStringLiteral(QV_FAKE_SUPPORTBUNDLER);
        set({});
    }
    ~ScriptedCollector() {
        qunsetenv("QV_FAKE_SUPPORTBUNDLER_SCRIPT");
        qunsetenv("QV_SUPPORTBUNDLER");
    }
    void set(const QStringList& lines) { writeFile(script_, lines.join(u'\n').toUtf8() + '\n'); }

private:
    QString script_;
};

} // namespace collectlog_test
