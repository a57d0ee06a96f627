#pragma once

// The driver of one document-type change: looks the contents up through the registration engine,
// runs the image re-processing step and the register step for each content in turn on a background
// thread, reports progress and exactly one outcome through its blocks, and carries the cancel
// handshake between the progress window and the running step. One change runs at a time; the
// working folders of a change are removed once it has ended.

#include "dazu/typechange/QVHContentTypeChangeDBPro.h"
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"
#include "dazu/typechange/QVHOcrInfo.h"

#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace qv::dazu {

enum class DocTypeChangeErrorCode : int {
    success = 0,
    cancelled = 1,
    imageProcessFailed = 2,
    registerFailed = 3,
    registerCrashed = 4,
    diskFull = 5,
    allWhitePages = 6,
};

class QVHContentTypeChange {
public:
    using Block = std::function<void(const QVariantMap&)>;
    using RespondCancel = std::function<void(bool)>;

    QVHContentTypeChange(Block communicateBlock, Block progressBlock, RespondCancel respondCancelBlock);
    // Waits for the loop of a started change to end.
    ~QVHContentTypeChange();

    // Blocks until the lookup's answer; true when the loop was started. Call it off the main thread.
    bool changeContents(const QStringList& contentIDs, DocType toType);
    void requestCancel();
    void cancelOperation(bool isCancel);

    // Test hooks: the inactivity time-out of the steps and of the lookup.
    void setInactivityTimeoutMs(int ms) { inactivityMs_ = ms; }
    const QVHContentTypeChangeDBPro& registerStep() const { return *_dbPro; }

private:
    void changeOcrInfos();
    std::optional<DocTypeChangeErrorCode> changeOcrInfo(QVHOcrInfo& info, bool isLastPage);
    void cancelAtEngine(const QVHOcrInfo& info);
    void cancelImageProcess();

    Block _comHandler;
    Block _progressHandler;
    RespondCancel _respondCancelHandler;
    std::unique_ptr<QVHContentTypeChangeDBPro> _dbPro;
    std::mutex imageLock_;
    std::unique_ptr<QVHContentTypeChangeImagePro> _imagePro;
    std::atomic<bool> _isRequestCancel{false};
    std::atomic<int> _isCancelled{-1};
    std::vector<QVHOcrInfo> infos_;
    std::thread loop_;
    bool ownsChangeSlot_ = false;
    int inactivityMs_ = QVHContentTypeChangeDBPro::kDefaultInactivityTimeoutMs;
};

} // namespace qv::dazu
