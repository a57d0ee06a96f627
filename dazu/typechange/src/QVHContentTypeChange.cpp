/*
 * Changes a batch of contents to another document type, one after the other, on a worker thread.
 * changeContents looks the contents up in the database, turns the records into work items and
 * starts the worker; the callbacks run only once that worker exists. For an item the worker runs
 * an image step, then hands the results to the registration step, and the first failure ends the
 * batch. A process-wide flag admits one change at a time and is held until the worker finishes.
 * Cancelling takes two calls: requestCancel raises flags that the steps poll, and cancelOperation
 * delivers the owner's answer.
 */
#include "dazu/typechange/QVHContentTypeChange.h"

#include "QVDBManager/ContentQuery.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/typechange/QVHUtility.h"

#include <QThread>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>

namespace qv::dazu {

namespace {
constexpr auto kPollCap = std::chrono::milliseconds(500);
// One change at a time: a second change would take the first one's completions.
std::atomic<bool> g_changeRunning{false};

QVariantMap progress(int total, int completed) {
    return {{QStringLiteral("TotalCount"), total}, {QStringLiteral("CompletedCount"), completed}};
}
QVariantMap errorDict(DocTypeChangeErrorCode c) {
    return {{QStringLiteral("ERROR_CODE"), int(c)}};
}

} // namespace

QVHContentTypeChange::QVHContentTypeChange(Block communicateBlock, Block progressBlock,
                                           RespondCancel respondCancelBlock)
    : _comHandler(std::move(communicateBlock)), _progressHandler(std::move(progressBlock)),
      _respondCancelHandler(std::move(respondCancelBlock)),
      _dbPro(std::make_unique<QVHContentTypeChangeDBPro>(_respondCancelHandler)) {}

// The join comes first because the worker uses this object's members until it returns.
QVHContentTypeChange::~QVHContentTypeChange() {
    if (loop_.joinable()) loop_.join();
    if (ownsChangeSlot_) g_changeRunning = false;
}

// The flag is raised at three levels because each step polls its own copy. imageLock_ keeps the
// worker from replacing _imagePro during the call.
void QVHContentTypeChange::requestCancel() {
    _isRequestCancel = true;
    {
        std::lock_guard lock(imageLock_);
        if (_imagePro) _imagePro->requestCancel();
    }
    _dbPro->_isRequestCancel = true;
}

// The request is withdrawn before the answer is stored, since a waiting step goes on as soon as
// _isCancelled leaves -1. In the other order it could still see the request and ask the owner a
// second time.
void QVHContentTypeChange::cancelOperation(bool isCancel) {
    _isRequestCancel = false;
    _isCancelled = isCancel ? 1 : 0;
    {
        std::lock_guard lock(imageLock_);
        if (_imagePro) _imagePro->cancelOperation(isCancel);
    }
    _dbPro->_isRequestCancel = false;
    _dbPro->_isCancelled = isCancel ? 1 : 0;
}

bool QVHContentTypeChange::changeContents(const QStringList& contentIDs, DocType toType) {
    bool expected = false;
    if (!g_changeRunning.compare_exchange_strong(expected, true)) {
        QVHUtility::log(QStringLiteral("changeContents: another change is under way"));
        return false;
    }
    ownsChangeSlot_ = true;
    // An early return after the slot is taken must go through here, or later changes in this
    // process would be refused.
    const auto giveUp = [this] {
        ownsChangeSlot_ = false;
        g_changeRunning = false;
        return false;
    };
    struct Lookup {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        std::optional<QVXPCError> sendError;
        std::optional<QVariantMap> errorReply;
        std::optional<QVariantList> files;
    };
    // Shared with both callbacks, so that it outlives this function if one of them runs after the
    // wait was given up.
    auto lookup = std::make_shared<Lookup>();
    const QVariantMap query = qv::db::QVContentQueryPredicate::queryByContentIDs(contentIDs).asDictionary();
    const QStringList keyPaths{QStringLiteral("documents"), QStringLiteral("rawdatas"),
                               QStringLiteral("scanInfo")};
    const pid_t engine = QVXPCService::registeredProcessID(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE));
    qvCommunicateClient().searchFiles(
        query, keyPaths,
        [lookup](const QVariantMap& reply) {
            std::lock_guard lock(lookup->mutex);
            const QVariant files = reply.value(QStringLiteral("FILES"));
            // One entry that is not a map turns the entire answer into an error reply. An empty
            // list passes here and is caught further down.
            bool ok = files.typeId() == QMetaType::QVariantList;
            for (const QVariant& f : files.toList())
                ok = ok && f.typeId() == QMetaType::QVariantMap;
            if (ok)
                lookup->files = files.toList();
            else
                lookup->errorReply = reply;
            lookup->finished = true;
            lookup->done.notify_all();
        },
        [lookup](const QVXPCError& e) {
            // Code 0 only reports that the query went out; the wait goes on until the reply
            // arrives.
            if (e.code == 0) return;
            std::lock_guard lock(lookup->mutex);
            if (lookup->finished) return;
            lookup->sendError = e;
            lookup->finished = true;
            lookup->done.notify_all();
        });
    {
        std::unique_lock lock(lookup->mutex);
        while (!lookup->finished) {
            if (!QVHUtility::isEngineAlive(engine)) {
                lookup->sendError =
                    QVXPCError{QString(), 7, QStringLiteral("the registration engine has ended")};
                break;
            }
            // The cap makes the loop look at the engine again about every 500 ms, even when no
            // callback wakes it.
            lookup->done.wait_for(lock, kPollCap);
        }
    }
    if (lookup->sendError) {
        QVHUtility::log(QStringLiteral("changeContents:accessDB xpcError:%1 %2")
                            .arg(lookup->sendError->code)
                            .arg(lookup->sendError->localizedFailureReason));
        return giveUp();
    }
    if (lookup->errorReply) {
        QVHUtility::log(QStringLiteral("changeContents:accessDB respondError:%1")
                            .arg(QStringList(lookup->errorReply->keys()).join(u',')));
        return giveUp();
    }
    if (!lookup->files || lookup->files->isEmpty()) {
        QVHUtility::log(QStringLiteral("changeContents:accessDB return empty data"));
        return giveUp();
    }
    // Unusable records are dropped without failing the batch: of three records with one that needs
    // no change, two are processed.
    for (const QVariant& record : *lookup->files) {
        auto info = QVHOcrInfo::create(record.toMap(), toType);
        if (!info || !info->needChangeType()) {
            if (info) QVHUtility::cleanTmpSaveFolder(info->_workingPath);
            QVHUtility::log(QStringLiteral("invalid content"));
            continue;
        }
        infos_.push_back(std::move(*info));
    }
    if (infos_.empty()) {
        QVHUtility::log(QStringLiteral("No content need to process"));
        return giveUp();
    }
    _dbPro->setInactivityTimeoutMs(inactivityMs_);
    loop_ = std::thread([this] { changeOcrInfos(); });
    return true;
}

// For three contents progress goes 0, 1, 2, 3 of 3. If the second fails it stops after 1 of 3 and
// the error code follows.
void QVHContentTypeChange::changeOcrInfos() {
    const int n = int(infos_.size());
    _progressHandler(progress(n, 0));
    std::optional<DocTypeChangeErrorCode> failure;
    for (int i = 0; i < n && !failure; ++i) {
        // Just the last content passes true, which makes dbProcess send the finish message for the
        // batch.
        failure = changeOcrInfo(infos_[size_t(i)], i == n - 1);
        if (!failure) _progressHandler(progress(n, i + 1));
    }
    // The engine has answered (or is gone): the working folders are no longer needed.
    for (const QVHOcrInfo& info : infos_)
        QVHUtility::cleanTmpSaveFolder(info._workingPath);
    if (failure) {
        _comHandler(errorDict(*failure));
    } else {
        QVariantMap result;
        if (_dbPro->results)
            result = *_dbPro->results;
        else
            QVHUtility::log(QStringLiteral("Internal Error"));
        // Inserted after the engine's reply is copied, so 0 replaces an ERROR_CODE the reply may
        // hold.
        result.insert(QStringLiteral("ERROR_CODE"), 0);
        _comHandler(result);
    }
    // Ownership is dropped here so that the destructor, which may run much later, does not free a
    // slot that another change has taken since.
    ownsChangeSlot_ = false;
    g_changeRunning = false;
}

// Until dbProcess has run, the engine has been sent nothing to withdraw. The outcome is only
// logged; the caller's error code stands.
void QVHContentTypeChange::cancelAtEngine(const QVHOcrInfo& info) {
    if (!_dbPro->hasCommunicatedToRegister) return;
    const RegReturnStatus r = _dbPro->sendCancel(_dbPro->attachSessionID(info.regCancelInfo()));
    _dbPro->logResultStatus(QStringLiteral("send to qvhregister cancel"), r);
}

// Gives nothing when the content went through, otherwise the code that ends the batch. It blocks
// the worker for as long as the owner takes to answer a cancel request.
std::optional<DocTypeChangeErrorCode> QVHContentTypeChange::changeOcrInfo(QVHOcrInfo& info, bool isLastPage) {
    using E = DocTypeChangeErrorCode;
    if (_isRequestCancel) {
        // -1 marks the question as open. It must be set before the handler runs, because the
        // handler may call cancelOperation directly and that answer would be overwritten.
        _isCancelled = -1;
        _respondCancelHandler(true);
        while (_isCancelled == -1)
            QThread::msleep(50);
        if (_isCancelled == 1) {
            cancelAtEngine(info);
            return E::cancelled;
        }
    }
    auto step = QVHContentTypeChangeImagePro::create(info, _respondCancelHandler);
    if (!step) {
        cancelAtEngine(info);
        return E::imageProcessFailed;
    }
    step->setInactivityTimeoutMs(inactivityMs_);
    QVHContentTypeChangeImagePro* image = step.get();
    {
        std::lock_guard lock(imageLock_);
        _imagePro = std::move(step);
        // Catches a request made after the check at the top but before this step was published.
        // requestCancel raises its flag before taking the lock, so either it finds the new step or
        // the flag is seen here.
        if (_isRequestCancel) _imagePro->requestCancel();
    }
    const ImgProReturnStatus status = image->imageProcess();
    switch (status) {
    case ImgProReturnStatus::success:
        break;
    case ImgProReturnStatus::ocrProcOpenPDFFail:
        // A PDF that cannot be opened for OCR does not end the batch: the content goes on to
        // registration as one without raw data.
        info._hasRaw = false;
        break;
    case ImgProReturnStatus::cancelled:
        image->cancelProcess();
        cancelAtEngine(info);
        return E::cancelled;
    case ImgProReturnStatus::error:
        cancelAtEngine(info);
        return E::imageProcessFailed;
    case ImgProReturnStatus::diskFull:
        cancelAtEngine(info);
        return E::diskFull;
    case ImgProReturnStatus::allWhitePages:
        cancelAtEngine(info);
        return E::allWhitePages;
    }
    const RegReturnStatus r = _dbPro->dbProcess(info, image->imgProResults(), isLastPage);
    switch (r.kind) {
    case RegReturnStatus::success:
        return std::nullopt;
    case RegReturnStatus::error:
        cancelAtEngine(info);
        return E::registerFailed;
    case RegReturnStatus::crash:
        // No cancel is sent, as the engine is taken to be gone or no longer answering.
        return E::registerCrashed;
    case RegReturnStatus::cancelled:
        cancelAtEngine(info);
        return E::cancelled;
    case RegReturnStatus::registerRe:
        // The engine reported this error itself by broadcast, so it gets the error answer in place
        // of a cancel. Code 2 becomes diskFull; another code, such as 5, becomes registerFailed.
        _dbPro->sendErrorRe(info);
        return r.code == 2 ? E::diskFull : E::registerFailed;
    }
    return E::registerFailed;
}

} // namespace qv::dazu
