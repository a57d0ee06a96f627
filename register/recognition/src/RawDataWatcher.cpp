#include "RawDataWatcher.h"

#include "DBController.h"
#include "FileNames.h"

#include "QVDispatch/SerialQueue.h"
#include "QVLog/QVLog.h"
#include "register/files/FileUtility.h"

#include <QDir>
#include <QTimer>

namespace qv::reg {

namespace {

qv::SerialQueue& watcherQueue() {
    static qv::SerialQueue queue("RawDataWatcher");
    return queue;
}

// The managed raw folder, without its trailing "/"; neither made nor checked here.
QString managedRawFolder() {
    return QDir::cleanPath(FileUtility::managedContentFolder() + QStringLiteral("raw"));
}

} // namespace

RawDataWatcher::RawDataWatcher() = default;
RawDataWatcher::~RawDataWatcher() = default;

RawDataWatcher& RawDataWatcher::shared() {
    // Kept for the whole run: the timer and the queue's last pass may still refer to it at exit.
    static RawDataWatcher* watcher = new RawDataWatcher();
    return *watcher;
}

std::optional<QString> RawDataWatcher::rawDataAbsoluteDir() const {
    return rawDataAbsoluteDir_ ? rawDataAbsoluteDir_ : managedRawFolder();
}

bool RawDataWatcher::getRawDataDir() {
    if (rawDataAbsoluteDir_) return true;
    rawDataAbsoluteDir_ = managedRawFolder();
    return true;
}

void RawDataWatcher::start() {
    // The timer lives on the main thread.
    if (!qv::isMainThread()) {
        qv::mainQueueAsync([this] { start(); });
        return;
    }
    QVLOG_INFO("RawDataWatcher.start begin");
    if (getRawDataDir()) {
        bStopCleaning_ = false;
        if (!timer_) {
            timer_ = std::make_unique<QTimer>();
            timer_->setInterval(int(checkTimeInterval * 1000));
            QObject::connect(timer_.get(), &QTimer::timeout, [this] { rawDataClean(); });
            timer_->start();
            rawDataClean(); // a fresh timer runs its first pass at once
        }
    }
    QVLOG_INFO("RawDataWatcher.start end");
}

void RawDataWatcher::stop() {
    QVLOG_INFO("RawDataWatcher.stop begin");
    bStopCleaning_ = true;
    if (qv::isMainThread())
        timer_.reset();
    else
        qv::mainQueueAsync([this] { timer_.reset(); });
    QVLOG_INFO("RawDataWatcher.stop end");
}

void RawDataWatcher::rawDataClean() {
    QVLOG_INFO("RawDataWatcher rawDataClean begin");
    watcherQueue().async([this] { cleanOnce(QDateTime::currentDateTimeUtc()); });
    QVLOG_INFO("RawDataWatcher rawDataClean end");
}

void RawDataWatcher::waitForPass() {
    watcherQueue().sync([] {});
}

void RawDataWatcher::cleanOnce(const QDateTime& now) {
    const std::optional<RawDataDic> dic = DBController::getRawDataDic();
    if (!dic) return;
    for (auto it = dic->cbegin(); it != dic->cend(); ++it) {
        if (bStopCleaning_) return;
        const QString& contentID = it.key();
        if (isOspreyBookDataPath(contentID)) continue;
        bool stale = false;
        for (const RawDataInfo& r : it.value())
            // Whole seconds of age; a date in the future has a negative age.
            if (r._createDate && r._createDate->msecsTo(now) / 1000 > checkTimeLimit) stale = true;
        if (!stale) continue;
        for (const RawDataInfo& r : it.value())
            if (rawDataAbsoluteDir_ && r._rawDataPath)
                FileUtility::deleteFile(*rawDataAbsoluteDir_ + u'/' + *r._rawDataPath);
        DBController::deleteContentRawDataBy(contentID);
    }
}

} // namespace qv::reg
