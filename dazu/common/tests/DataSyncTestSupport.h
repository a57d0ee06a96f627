#pragma once
// Shared pieces of the data-sync tests: a view that records its callbacks, and the wait for an event.

#include "RoutesTestSupport.h"

#include "dazu/common/Routes/QVHSyncImage.h"

#include <QDeadlineTimer>
#include <QThread>

#include <functional>
#include <vector>

namespace datasync_test {

inline bool waitUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
    return true;
}

// A view showing thumbnails and progress; records every callback with the thread it ran on.
class Recorder : public QObject,
                 public qv::dazu::QVHSyncImageDelegate,
                 public qv::dazu::QVHDataSyncRespondDelegate {
public:
    struct Image {
        std::optional<QImage> img;
        QString contentId;
        bool bdefault;
        bool onGuiThread;
    };
    struct Progress {
        QVariantMap info;
        QString contentId;
        bool onGuiThread;
    };
    void syncRetGetimage(const std::optional<QImage>& img, const QString& contentId, bool bdefault) override {
        images.push_back({img, contentId, bdefault, QThread::currentThread() == routes_test::app().thread()});
    }
    void syncRetProgress(const QVariantMap& info, const QString& contentId) override {
        progress.push_back({info, contentId, QThread::currentThread() == routes_test::app().thread()});
    }
    std::vector<Image> images;
    std::vector<Progress> progress;
};

} // namespace datasync_test
