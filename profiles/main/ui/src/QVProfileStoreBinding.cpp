/*
 * Connects the profile store to the running application. The constructor builds an environment for
 * the reducers, a gate for the store's filter, the store client and the main controller, then
 * hands the client its open function and start hooks. Reducer effects travel through the
 * environment to the host, the task controller, the notification centre or the controller's
 * windows. Hooks that may outlive the binding reach the host through a shared, locked reference,
 * which answers false once the destructor has cleared it. The destructor detaches the host before
 * it takes the controller down.
 */
#include "qv/profiles/main/QVProfileStoreBinding.h"

#include "QVDispatch/NotificationCenter.h"
#include "QVLog/QVLog.h"
#include "qv/Clock.h"
#include "qv/SuiteIdentifiers.h"
#include "qv/launch/Launch.h"
#include "qv/profiles/main/QVProfileIndicator.h"
#include "qv/profiles/main/QVTaskController.h"
#include "qv/profiles/scanwindow/ScanViewRebuild.h"
#include "qv/profiles/store/ProfileStore.h"

#include <QApplication>
#include <QPointer>

#include <mutex>

namespace qv::profiles {

namespace {

// Waits up to ten seconds, one second apart on `clock`, for the scan daemon to hold its bus name.
void waitForResident(const std::shared_ptr<qv::Clock>& clock) {
    const auto program = qv::launch::Registry::shared().program(QString::fromLatin1(qv::kSuitePrefix) +
                                                                QStringLiteral(".QvhResident"));
    // An unregistered program skips the loop and goes straight to the log line. Otherwise there
    // are up to ten probes, each failed one followed by a sleep of 1,000,000 microseconds that
    // blocks the calling thread.
    for (int i = 0; program && i < 10; ++i) {
        if (program && qv::launch::runningPid(*program) > 0) return;
        clock->sleepMicros(1000000);
    }
    // Running out of time is only logged; the function returns normally, so its caller goes on as
    // if the daemon were up.
    QVLOG_ERROR("QVResident is not launched!");
}

} // namespace

// What the common reducer reads of the application and what its effects do (GUI thread).
class QVProfileStoreBinding::Environment : public ProfileReducerEnvironment {
public:
    // Host and tasks are held by reference and not owned, so both must outlive this object.
    Environment(QVProfileHost& host, QVTaskController& tasks) : host_(host), tasks_(tasks) {}
    bool tutorialSwitch() const override { return host_.tutorialSwitch(); }
    bool useQcloud() const override { return host_.useQcloud(); }
    bool isWizardRunning() const override { return host_.isWizardRunning(); }
    qv::redux::StateDict initScanView(qv::redux::StateDict tree) const override {
        return rebuildScanView(std::move(tree), tutorialSwitch(), cloudAccountID());
    }
    void setScanShowMessage() override {
        // The controller is null until the binding's constructor has built it, and again after it
        // is destroyed; the request is then dropped.
        if (controller) controller->scanController()->isShowMessage = true;
    }
    void postNotification(const QString& name, const QVariantMap& info) override {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
    }
    void closeIndicator(QVProfileWndID indicator) override {
        QVProfileIndicator& shown = QVProfileIndicator::Shared(indicator);
        // An indicator with no open count is left alone, so no close call is queued for it.
        if (shown.IndicatorCount() < 1) return;
        // Queued on the application object, so the window closes from the GUI event loop after the
        // running effect has returned. The lambda keeps a reference, so the shared indicator must
        // still exist by then.
        QMetaObject::invokeMethod(
            qApp, [&shown] { shown.closeIndicatorWindow(); }, Qt::QueuedConnection);
    }
    void cloudUpdateDevice(const QVDevice& device, qint64 scannerType, const QString& modelColor) override {
        host_.cloudUpdateDevice(device, scannerType, modelColor);
    }
    void mergeForDeviceOn(qint64 windowID, const QList<QVDevice>& devices, const QString& serialNo,
                          qint64 deviceState, const QVariantMap& newCommonState) override {
        // The reducer makes the decision; this method adds the three host flags as they stand at
        // this moment.
        if (!ProfileCommonReducer::shouldMergeCloudProfiles(windowID, devices, serialNo, host_.useQcloud(),
                                                            host_.isWizardRunning(),
                                                            host_.isWifiToolRunning()))
            return;
        const auto store = ProfileStore::shared();
        if (!store) return;
        // A failed dispatch is logged and stops here, so the exception does not travel back into
        // the code that ran the effect.
        try {
            store->dispatch(ProfileCommonReducer::mergeCloudProfileAction(
                serialNo, deviceState, newCommonState, qv::Clock::shared()));
        } catch (...) {
            QVLOG_ERROR("the cloud merge of %s did not start", qPrintable(serialNo));
        }
    }
    void saveAllForQCloud(const QList<QVProfile>& profiles, const QList<QVDevice>& devices,
                          const std::optional<QVComSetting>& common) override {
        // Success needs no follow-up and failure is just logged. Neither handler captures
        // anything, so a reply may arrive after this object is gone.
        tasks_.XPCQCloudProfileSaveAll(
            profiles, devices, std::nullopt, common, [](qint64) {},
            [](const QVXPCError& error) {
                QVLOG_ERROR("the merged cloud profiles were not saved: %s (%d)",
                            qPrintable(error.localizedFailureReason), error.code);
            });
    }
    // Set after construction, because the controller needs the store client and the client needs
    // this environment first. QPointer turns null by itself when the controller is destroyed.
    QPointer<QVProfileMainController> controller;

private:
    QVProfileHost& host_;
    QVTaskController& tasks_;
};

// The gate's answers.
class QVProfileStoreBinding::Gate : public FilterScanInitHost {
public:
    explicit Gate(QVProfileHost& host) : host_(host) {}
    bool isScanInvalid() const override { return host_.isScanInvalid(); }
    void raiseScanWindow() override {
        if (controller) controller->makeScanWindowFront();
    }
    void closeWaitingWindowForPre() override {
        if (controller) controller->scanController()->closeWaitingWindowForPre();
    }
    QPointer<QVProfileMainController> controller;

private:
    QVProfileHost& host_;
};

// Shared by the binding and its hooks, so a hook called after the binding has gone still finds a
// valid mutex and a null host.
struct QVProfileStoreBinding::HostRef {
    std::mutex mutex;
    QVProfileHost* host = nullptr;
    // What `ask` answers of the host, or false once it has gone.
    bool ask(bool (QVProfileHost::*question)() const) {
        // The lock is held while the host answers, so the destructor waits for a running question
        // to end. The mutex is not recursive: a host question must not call `ask` again or destroy
        // the binding.
        std::lock_guard lock(mutex);
        return host && (host->*question)();
    }
};

// Members are initialised in the order of their declaration, so `env_` has to be declared before
// `store_`, which receives it here.
QVProfileStoreBinding::QVProfileStoreBinding(QVProfileHost& host, QVTaskController& tasks,
                                             qv::dazu::QVCommunicationClient& client)
    : hostRef_(std::make_shared<HostRef>()), env_(std::make_shared<Environment>(host, tasks)),
      gate_(std::make_shared<Gate>(host)), store_(std::make_unique<ProfileStoreClient>(env_)) {
    ProfileStore::setFilterHost(gate_);
    // The controller gets a null client when there is no shared store. The client itself still
    // exists and receives its hooks below.
    controller_ = std::make_unique<QVProfileMainController>(ProfileStore::shared() ? store_.get() : nullptr,
                                                            host, tasks, client);
    env_->controller = controller_.get();
    // The first function opens the profiles and passes on either the converted state or the error
    // code widened to 64 bits. The second is the wait for the daemon.
    store_->setProfileOpen(
        [&tasks](auto handler, auto errorHandler) {
            tasks.XPCProfileOpen(
                [handler](const ProfileOpenResult& r) { handler(ProfileStoreClient::profileOpenState(r)); },
                [errorHandler](const QVXPCError& error) { errorHandler(qint64(error.code)); });
        },
        [] { waitForResident(qv::Clock::shared()); });
    ProfileStoreClient::StartHooks hooks;
    hooks.postNotification = [](const QString& name, const QVariantMap& info) {
        qv::NotificationCenter::defaultCenter().post(name, nullptr, info);
    };
    // No lock is needed yet, because the hooks that share this reference are created below.
    hostRef_->host = &host;
    // Captures the shared reference and not `this`, so the hook answers false after the binding's
    // end.
    hooks.useQcloud = [ref = hostRef_] { return ref->ask(&QVProfileHost::useQcloud); };
    hooks.tutorialRunning = [ref = hostRef_] { return ref->ask(&QVProfileHost::tutorialSwitch); };
    // Looks up the store when called, not when installed, and does nothing if there is none by
    // then.
    hooks.startMerge = [](const QVariantMap& reply, qint64 openRequest) {
        const auto store = ProfileStore::shared();
        if (!store) return;
        try {
            store->dispatch(ProfileStoreClient::mergeAtStartAction(reply, openRequest, qv::Clock::shared()));
        } catch (...) {
            QVLOG_ERROR("the cloud merge after the profile windows' start did not start");
        }
    };
    store_->setStartHooks(std::move(hooks));
    // Set on the class, not on this client, so it would outlast the binding if the destructor did
    // not take it back.
    ProfileStoreClient::setUseQcloud([ref = hostRef_] { return ref->ask(&QVProfileHost::useQcloud); });
    gate_->controller = controller_.get();
}

// The host goes first, so hooks still held elsewhere answer false from here on. The controller was
// given a raw pointer to the client, so it is destroyed in the body, while `store_`, `env_` and
// `gate_` still exist; they follow as members afterwards.
QVProfileStoreBinding::~QVProfileStoreBinding() {
    {
        std::lock_guard lock(hostRef_->mutex);
        hostRef_->host = nullptr;
    }
    ProfileStoreClient::setUseQcloud(nullptr);
    controller_.reset();
    ProfileStore::setFilterHost(nullptr);
}

} // namespace qv::profiles
