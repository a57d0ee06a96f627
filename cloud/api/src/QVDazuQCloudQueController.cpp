#include "ControllerState.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <thread>

namespace qv::cloud {

namespace {

// One background thread that runs jobs at their time, earliest first.
class DelayedJobs {
public:
    static DelayedJobs& shared() {
        // Made once and never destroyed: jobs may still be queued when the process ends.
        static DelayedJobs* jobs = new DelayedJobs;
        return *jobs;
    }
    void after(std::chrono::milliseconds delay, std::function<void()> job) {
        std::lock_guard guard(lock_);
        jobs_.emplace(std::chrono::steady_clock::now() + delay, std::move(job));
        wake_.notify_one();
    }

private:
    DelayedJobs() {
        std::thread([this] { run(); }).detach();
    }
    void run() {
        std::unique_lock guard(lock_);
        for (;;) {
            if (jobs_.empty()) {
                wake_.wait(guard);
                continue;
            }
            const auto first = jobs_.begin();
            if (std::chrono::steady_clock::now() < first->first) {
                wake_.wait_until(guard, first->first);
                continue;
            }
            std::function<void()> job = std::move(first->second);
            jobs_.erase(first);
            guard.unlock();
            job();
            guard.lock();
        }
    }
    std::mutex lock_;
    std::condition_variable wake_;
    std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> jobs_;
};

} // namespace

QVDazuQCloudQueController::QVDazuQCloudQueController() : d(std::make_unique<Impl>()) {}
QVDazuQCloudQueController::~QVDazuQCloudQueController() = default;

QVDazuQCloudQueController& QVDazuQCloudQueController::qCloudQueShareManager() {
    static QVDazuQCloudQueController* shared = new QVDazuQCloudQueController;
    return *shared;
}

int64_t QVDazuQCloudQueController::enqueCallback(ReplyCallback reply) {
    QueueEntry dropped;
    int64_t index;
    {
        std::lock_guard guard(d->lock);
        const QCloudControllerBuild build = QVDazuQCloudController::build();
        index = d->queqingIndex;
        if (index < build.firstIndex || index > build.lastIndex) index = build.firstIndex;
        d->queqingIndex = index + 1 > build.lastIndex ? build.firstIndex : index + 1;
        auto& slot = d->callbackQue[index];
        dropped = std::move(slot);
        slot = QueueEntry{std::move(reply), Kept{}};
    }
    // A replaced callback goes with its captures outside the lock.
    return index;
}

std::optional<ReplyCallback> QVDazuQCloudQueController::dequeCallback(int64_t index) {
    std::optional<QueueEntry> entry = d->take(index);
    if (!entry) return std::nullopt;
    return std::move(entry->callback);
}

void QVDazuQCloudQueController::dequeCallbackAndExec(int64_t index, const qv::Notification& notification,
                                                     bool communicationResult, int fileError) {
    std::optional<ReplyCallback> callback = dequeCallback(index);
    if (!callback || !*callback) {
        qv::logError(kControllerFile,
                     "dequeCallbackAndExec(Index:notification:communicationResult:fileError:)", __LINE__,
                     std::string("Callback lost."));
        return;
    }
    (*callback)(notification, communicationResult, fileError);
}

void QVDazuQCloudQueController::Impl::attach(int64_t index, const Kept& values) {
    std::lock_guard guard(lock);
    auto it = callbackQue.find(index);
    if (it != callbackQue.end()) it->second.kept = values;
}

std::optional<QueueEntry> QVDazuQCloudQueController::Impl::take(int64_t index) {
    std::lock_guard guard(lock);
    auto it = callbackQue.find(index);
    if (it == callbackQue.end()) return std::nullopt;
    QueueEntry entry = std::move(it->second);
    callbackQue.erase(it);
    return entry;
}

void delayExecQue(int64_t queIndex, const qv::Notification& notification, bool communicationResult,
                  int fileError) {
    DelayedJobs::shared().after(std::chrono::milliseconds(100), [=] {
        QVDazuQCloudQueController::qCloudQueShareManager().dequeCallbackAndExec(
            queIndex, notification, communicationResult, fileError);
    });
}

std::string statusText(uint64_t status) {
    return "_QVCError(rawValue: " + std::to_string(status) + ")";
}

std::optional<QString> textValue(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

std::optional<int64_t> integerValue(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd()) return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return it->toLongLong();
    case QMetaType::Double: {
        // A number of a JSON reply read as a real, when it holds a whole value.
        const double value = it->toDouble();
        if (std::isfinite(value) && std::fabs(value) < 9.0e18 && value == std::trunc(value))
            return int64_t(value);
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<bool> booleanValue(const QVariantMap& map, const QString& key) {
    const auto it = map.constFind(key);
    if (it == map.constEnd() || it->typeId() != QMetaType::Bool) return std::nullopt;
    return it->toBool();
}

} // namespace qv::cloud
