// QvhImgProc: one worker of the image-processing server, started by it once per pool slot with the
// start kind and a settings or folder path.

#include "QvhImgProcClient.h"

#include "qvh/ImgServerEvents.h"
#include "qvh/ServerUtils.h"

#include "qv/appevents/AppEvents.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

#include <sys/prctl.h>
#include <unistd.h>

namespace ae = qv::appevents;
using namespace qvh;

namespace {

class AppDelegate final : public QvhImgProcClientDelegate {
public:
    // 0 once the worker is on the bus and answers its server's start check, else the exit status.
    int start(const QStringList& arguments) {
        if (arguments.size() < 2) {
            NSLog("arguments counts Error!");
            return 1;
        }
        // Every handler is in place before the worker takes its name on the bus: the server sends as
        // soon as it sees the name, and a name that cannot be had leaves no handler half installed.
        ae::holdReceiverUntilStart();
        client_ = std::make_unique<QvhImgProcClient>(arguments);
        if (!client_->bInitOK()) {
            NSLog("scanSettings Error!");
            client_.reset();
            return 1;
        }
        client_->setDelegate(this);
        // Answered only once the client runs: until then the server's start check finds no handler.
        ae::installHandler(
            kAEClassSmpc, kAECheckStart,
            [](const ae::Event& e) {
                if (e.senderPid != ::getppid()) return QVariantMap();
                return QVariantMap{{kAEParamStartOK, 1}};
            },
            ae::Delivery::ReceiverThread);
        QString error;
        if (!ae::start(&error)) {
            // The name of this pid may still be held by an ended process the bus has not let go of:
            // the server starts another worker.
            NSLog("QvhImgProc cannot take its name on the bus: %s", qUtf8Printable(error));
            client_.reset();
            return kWorkerExitNotOnBus;
        }
        return 0;
    }

    void RequireProcEndWithEndFlag(int flag) override {
        std::lock_guard lock(mutex_);
        if (endFlag_ >= flag) return;
        endFlag_ = flag;
        client_->RequireClientEndWithEndFlag(flag);
        if (checking_) return;
        checking_ = true;
        if (checker_.joinable()) checker_.join();
        checker_ = std::thread([this] {
            while (!client_->checkCanClientEnd())
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
        });
    }

    void terminate() {
        ae::removeHandler(kAEClassSmpc, kAECheckStart);
        // The client's threads may still ask for the end: the checker is taken under the lock, and
        // none starts after it.
        std::thread checker;
        {
            std::lock_guard lock(mutex_);
            checking_ = true;
            checker = std::move(checker_);
        }
        if (checker.joinable()) checker.join();
        client_.reset();
        if (g_bLogOutEx == 2 || g_bLogOutEx == 3) NSLog("Proc End");
    }

private:
    std::unique_ptr<QvhImgProcClient> client_;
    std::mutex mutex_;
    int endFlag_ = 0;
    bool checking_ = false;
    std::thread checker_;
};

} // namespace

int main(int argc, char** argv) {
    // A worker serves its server only: when the server ends, killed included, the worker ends too
    // rather than go on working in the scan's folder with nobody to hand its pages to. The server
    // names itself; a server that ended before the death signal was set has left the worker to
    // another parent.
    const char* named = std::getenv(qvh::kWorkerServerPidVariable);
    const pid_t server = named && *named ? pid_t(std::atoll(named)) : ::getppid();
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != server) return 1;
    logToStandardErrorToo();
    keepPageBuffersForReuse();
    QCoreApplication app(argc, argv);
    AppDelegate delegate;
    if (const int failed = delegate.start(app.arguments()); failed != 0) return failed;
    const int rc = app.exec();
    delegate.terminate();
    return rc;
}
