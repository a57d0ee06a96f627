#pragma once

// The image re-processing step of a document-type change: launches the image-processing server in
// the content's mode ("1" raw pages, "3" result files), sends it the start message, one message per
// page and the finish message, collects its answers and waits until it has ended. Files the
// suite's scanning software did not write are not re-processed. Waits end on the server's answer,
// on a failed send, on the server's end, or after an inactivity time-out, and check the cancel flags
// at least every 0.5 s.

#include "dazu/typechange/QVHOcrInfo.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <sys/types.h>

namespace qv::dazu {

// The bundle identifier under which the launch registry names the image-processing server.
inline constexpr char kImageProcessBundleId[] = "jp.co.quelt.QvhImgMonitor";

enum class ImgProReturnStatus { success, error, cancelled, diskFull, allWhitePages, ocrProcOpenPDFFail };
QString rawValue(ImgProReturnStatus s);

// Starts the image-processing server and waits (0.5 s apart, at most 120 times) until it holds its
// bus name; a server that does not get there is ended. Its pid, or 0.
class ProcessController {
public:
    static pid_t launchOCRProcessWithParam(const QString& param);
    // Test hook: the pause between checks (500 ms in use).
    static void setCheckIntervalMsForTest(int ms);
};

class ImgProResultReceiver {
public:
    QStringList results;
    std::optional<qint64> countReplied;
    bool isFinished() const { return countReplied && *countReplied == results.size(); }
    // 0 taken, -1 malformed, otherwise the server's end code.
    int receive(const QVariantMap& message);
};

class QVHContentTypeChangeImagePro {
public:
    using RespondCancel = std::function<void(bool)>;
    static constexpr int ErrCode_DiskFull = 149;
    static constexpr int ErrCode_ALLWHITEPAGES = 97;
    static constexpr int ErrCode_OCRPROCESS_OPENPDFFAIL = 517;
    static constexpr int kDefaultInactivityTimeoutMs = 10 * 60 * 1000;

    // None when the server could not be launched. `ocrInfo` outlives the step.
    static std::unique_ptr<QVHContentTypeChangeImagePro> create(QVHOcrInfo& ocrInfo,
                                                                RespondCancel respondCancelBlock);
    ~QVHContentTypeChangeImagePro();

    ImgProReturnStatus imageProcess();
    QVariantList imgProResults() const;
    void requestCancel() { _isRequestCancel = true; }
    void cancelOperation(bool isCancel) {
        _isRequestCancel = false;
        _isCancelled = isCancel ? 1 : 0;
    }
    void cancelProcess();

    static bool isCreatedByQuvindra(DocType toDocType, int fileType, const QStringList& fileList);
    void setInactivityTimeoutMs(int ms) { inactivityMs_ = ms; }

    std::atomic<bool> _isRequestCancel{false};
    std::atomic<int> _isCancelled{-1};
    pid_t imageMonitorPid() const { return imageMonitorApp_; }

    struct Box;

private:
    QVHContentTypeChangeImagePro(QVHOcrInfo& info, RespondCancel respond);
    bool isTerminated() const;
    ImgProReturnStatus sendPages(const QVariantList& pageInfos, const QVariantMap& lastInfo);
    // What the server's answers fill. Shared with the reply handler, which may still be running on
    // the bus's queue after the step has unregistered it.
    struct Replies {
        ImgProResultReceiver receiver;
        QVariantMap noRaw;
        bool hasRaw = false;
        DocType toDocType = DocType::document;
    };
    static std::optional<int> replyHandle(Replies& replies,
                                          const QVariantMap& message); // nullopt: not final yet
    bool sendAndWaitRefusingCancel(const QVariantMap& message, bool start);

    QVHOcrInfo& _ocrInfo;
    RespondCancel _respondCancelHandler;
    pid_t imageMonitorApp_ = 0;
    std::shared_ptr<Replies> replies_ = std::make_shared<Replies>();
    int inactivityMs_ = kDefaultInactivityTimeoutMs;
};

} // namespace qv::dazu
