#pragma once
// The engine a home application's test talks to: normally a scripted peer (BusPeer.h); in the
// second run of such a test (qv_add_real_engine_run) the environment variable QV_TEST_ENGINE names
// the real QvhRegister, which then serves the store in the test's own support folder.

#include "QuvindraXPCFrw/QVXPCService.h"
#include "qv/testing/TestEnv.h"

#include <QProcess>
#include <QString>

#include <chrono>
#include <csignal>
#include <thread>

#include <sys/prctl.h>

namespace qv::testing {

inline bool realEngineRun() {
    return qEnvironmentVariableIsSet("QV_TEST_ENGINE");
}

class RealEngine {
public:
    RealEngine() {
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        // The engine shares the test's output; should the test die, the engine goes with it, so
        // that it does not hold that output open and leave ctest waiting until its time-out.
        process_.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
        process_.start(qEnvironmentVariable("QV_TEST_ENGINE"), {});
    }
    ~RealEngine() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }
    RealEngine(const RealEngine&) = delete;
    RealEngine& operator=(const RealEngine&) = delete;
    // Waits (bounded) until the engine serves under its name on the bus.
    bool serving() {
        for (int i = 0; i < 2000; ++i) {
            if (process_.state() == QProcess::NotRunning) return false;
            if (QVXPCService::registeredProcessID(qv::xpc::QVXPC_PROCESS_DBREGISTE) ==
                pid_t(process_.processId()))
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }

    // Ends the engine at once, as a crash or a kill does: nothing of it runs afterwards.
    void killNow() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.kill();
        process_.waitForFinished(10000);
    }

private:
    QProcess process_;
};

} // namespace qv::testing
