/*
 * Hands processed pages to the registration engine and turns its answers into a RegReturnStatus.
 * dbProcess sends one content's pages, waits until they are delivered and, for the last content,
 * sends a finish message whose reply is kept in results. sendOne carries the finish, error and
 * cancel messages, and wait is the common loop behind both. Callbacks record what happened in a
 * shared Box that the loop reads under its mutex, while errors broadcast by the engine come in
 * through errorRe_. One session id and one running page total serve the contents handled by the
 * same object.
 */
#include "dazu/typechange/QVHContentTypeChangeDBPro.h"

#include "dazu/QVCommunicationClient.h"
#include "dazu/typechange/QVHUtility.h"

#include "qv/plist/QtPlist.h"

#include <QUuid>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <memory>
#include <mutex>

namespace qv::dazu {

namespace {
constexpr char kErrorBroadcast[] = "TYPE_CHANGE_REGISTER_ERROR";
constexpr auto kPollCap = std::chrono::milliseconds(500);

enum MessageKind { kFinish, kErrorRe, kCancel };

// The split decides what the caller does next: after error it still sends a cancel to the engine,
// after crash it does not. Code 7 gives crash, code 5 gives error.
RegReturnStatus mapSendError(int code, const QString& reason) {
    QVHUtility::log(QStringLiteral("send error %1: %2").arg(code).arg(reason));
    return {code == 6 || code == 7 || code == 8 ? RegReturnStatus::crash : RegReturnStatus::error};
}
} // namespace

QString RegReturnStatus::description() const {
    switch (kind) {
    case registerRe:
        return QStringLiteral("registerRe") + QString::number(code);
    case success:
        return QStringLiteral("success");
    case error:
        return QStringLiteral("error");
    case crash:
        return QStringLiteral("crash");
    case cancelled:
        return QStringLiteral("cancelled");
    }
    return {};
}

// Holds the state of one exchange. Callbacks own it through a shared pointer, so a late one still
// finds it after the waiting function has returned.
struct QVHContentTypeChangeDBPro::Box {
    std::mutex mutex;
    std::condition_variable changed;
    // Counts recorded events, so that wait can tell a real event from a wake-up by timeout.
    quint64 generation = 0;
    int pages = 0;
    int delivered = 0;
    std::optional<int> sendError; // the first failed send's code
    QString sendReason;
    bool sendComplete = false;
    std::optional<QVariantMap> reply;
    bool replyError = false;
    QString session;

    // The caller must hold the mutex.
    void touch() {
        ++generation;
        changed.notify_all();
    }
    // With counted set, completion needs as many good sends as there are pages: of three, the
    // first two only raise delivered and the third completes. Otherwise the first good send is
    // enough. The returned function holds a bare this, so callers wrap it in a lambda that owns
    // the box.
    QVCommunicationClient::CommunicateError sendResult(bool counted) {
        return [this_ = this, counted](const QVXPCError& e) {
            std::lock_guard lock(this_->mutex);
            // The first error or the completion is final; results that come later change nothing.
            if (this_->sendError || this_->sendComplete) return;
            if (e.code != 0) {
                this_->sendError = e.code;
                this_->sendReason = e.localizedFailureReason;
            } else if (!counted || ++this_->delivered >= this_->pages) {
                this_->sendComplete = true;
            }
            this_->touch();
        };
    }
};

QVHContentTypeChangeDBPro::QVHContentTypeChangeDBPro(RespondCancel respondCancelBlock)
    : sessionID(QVCommunicationClient::getSessionID()), _respondCancelHandler(std::move(respondCancelBlock)) {
}

QVariantMap QVHContentTypeChangeDBPro::attachSessionID(QVariantMap message) const {
    message.insert(QLatin1String(DBPlistKey::SESSIONID), sessionID);
    return message;
}

void QVHContentTypeChangeDBPro::logResultStatus(const QString& phraseName, const RegReturnStatus& s) const {
    QVHUtility::log(QStringLiteral("%1 -> %2").arg(phraseName, s.description()));
}

// Blocks until decide gives a result, the owner cancels, the engine ends or nothing happens for
// inactivityMs_. With refuse it cannot return cancelled.
RegReturnStatus
QVHContentTypeChangeDBPro::wait(Box& box, CancelPolicy policy,
                                const std::function<std::optional<RegReturnStatus>(Box&)>& decide) {
    const pid_t engine = QVXPCService::registeredProcessID(QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE));
    auto lastChange = std::chrono::steady_clock::now();
    quint64 seen = 0;
    std::unique_lock lock(box.mutex);
    for (;;) {
        if (_isRequestCancel) {
            _isCancelled = -1;
            // The mutex is released while the owner is asked, so that callbacks can go on
            // recording messages.
            lock.unlock();
            if (policy == CancelPolicy::refuse) {
                // The request flag is not cleared here. Until cancelOperation clears it, each pass
                // of the loop calls the handler again.
                _respondCancelHandler(false);
            } else {
                _respondCancelHandler(true);
                // The owner's answer comes from its window; the engine's messages keep arriving.
                while (_isCancelled == -1) {
                    std::unique_lock answer(box.mutex);
                    box.changed.wait_for(answer, kPollCap);
                }
                if (_isCancelled == 1) return {RegReturnStatus::cancelled};
                // The time the owner took to answer must not count as silence of the engine.
                lastChange = std::chrono::steady_clock::now();
            }
            lock.lock();
        }
        // Asked before the checks on the engine, so an answer already recorded counts even if the
        // engine has ended since. decide runs with the mutex held.
        if (const auto result = decide(box)) return *result;
        if (box.generation != seen) {
            seen = box.generation;
            lastChange = std::chrono::steady_clock::now();
        }
        if (!QVHUtility::isEngineAlive(engine)) {
            QVHUtility::log(QStringLiteral("the registration engine has ended"));
            return {RegReturnStatus::crash};
        }
        // The limit applies to silence, not to the total time. With a limit of 10 seconds, events
        // at 0, 8 and 16 seconds keep the wait alive, and it ends shortly after 26.
        if (std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(inactivityMs_)) {
            QVHUtility::log(QStringLiteral("no answer from the registration engine"));
            return {RegReturnStatus::crash};
        }
        box.changed.wait_for(lock, kPollCap);
    }
}

RegReturnStatus QVHContentTypeChangeDBPro::dbProcess(const QVHOcrInfo& setting,
                                                     const QVariantList& imgProResults, bool isLastPage) {
    QVHUtility::log(QStringLiteral("db register start"));
    // Adds up over the contents, because the finish message reports the total: contents with 2 and
    // 3 results give 5.
    _totalPageCount += int(imgProResults.size());
    QVariantList pages = setting.regPageInfos(imgProResults);
    for (QVariant& p : pages) {
        QVariantMap m = attachSessionID(p.toMap());
        m.insert(QLatin1String(DBPlistKey::isShowAIControl), QVHOcrInfo::isShowAIControl());
        p = m;
    }
    auto box = std::make_shared<Box>();
    box->pages = int(pages.size());
    errorRe_->store(kNoErrorRe);
    QVCommunicationClient& client = qvCommunicateClient();
    // Registered before the first page goes out, so that an error raised by that page is not
    // missed. The handler keeps copies of what it needs instead of this object.
    const QString notice = client.registerNotice(
        QLatin1String(kErrorBroadcast), [errorRe = errorRe_, session = sessionID](const QVariantMap& m) {
            const QVariant received = m.value(QLatin1String(DBPlistKey::SESSIONID));
            // A broadcast naming another session is ignored, while one without a session id is
            // accepted.
            if (received.isValid() && received.toString() != session) return;
            const QVariant code = m.value(QStringLiteral("ERROR_CODE"));
            int expected = kNoErrorRe;
            // Only the first error is kept: codes 2 and then 5 leave 2. A code that is not an
            // integer is stored as -1.
            errorRe->compare_exchange_strong(expected,
                                             qv::plist::variantIsInteger(code) ? int(code.toLongLong()) : -1);
        });
    hasCommunicatedToRegister = true;
    // Without pages no send callback would ever complete the box, and the wait would run into its
    // time limit.
    if (pages.isEmpty()) box->sendComplete = true;
    for (const QVariant& p : pages)
        client.registerChangeContentType(
            p.toMap(), [box](const QVariantMap&) {},
            [box](const QVXPCError& e) { box->sendResult(true)(e); });
    // A broadcast error outranks a send error, and both outrank success. For pages delivery is
    // enough; their replies are ignored.
    RegReturnStatus result = wait(*box, CancelPolicy::ask, [this](Box& b) -> std::optional<RegReturnStatus> {
        if (const int e = *errorRe_; e != kNoErrorRe) return RegReturnStatus{RegReturnStatus::registerRe, e};
        if (b.sendError) return mapSendError(*b.sendError, b.sendReason);
        if (b.sendComplete) return RegReturnStatus{RegReturnStatus::success};
        return std::nullopt;
    });
    logResultStatus(QStringLiteral("send to qvhregister pageInfo"), result);
    // The error listener is still registered here, so a broadcast during the finish message is
    // noticed by sendOne too.
    if (result == RegReturnStatus{RegReturnStatus::success} && isLastPage) {
        result = sendLastPage(attachSessionID(setting.regFinishInfo(_totalPageCount)));
        logResultStatus(QStringLiteral("send to qvhregister lastPageInfo"), result);
    }
    if (result == RegReturnStatus{RegReturnStatus::success})
        QVHUtility::log(QStringLiteral("db register end"));
    // Unregistered before the code is cleared. A leftover code would make the next sendErrorRe or
    // sendCancel return registerRe at once.
    client.unRegisterNotice(notice);
    errorRe_->store(kNoErrorRe);
    return result;
}

// Succeeds only when the message was sent and a usable reply came, in whichever order the two
// callbacks run. Cancel requests made meanwhile are refused.
RegReturnStatus QVHContentTypeChangeDBPro::sendOne(const QVariantMap& message, int kind) {
    auto box = std::make_shared<Box>();
    box->pages = 1;
    QVCommunicationClient& client = qvCommunicateClient();
    const auto onReply = [box, kind](const QVariantMap& reply) {
        std::lock_guard lock(box->mutex);
        if (box->reply || box->replyError) return;
        const QVariant list = reply.value(QLatin1String(DBPlistKey::Results));
        // Only the finish reply must contain a result list, which may be empty. Where a list is
        // present its entries must be maps, so a list of one map and one number is an error.
        bool ok = kind != kFinish || list.typeId() == QMetaType::QVariantList;
        if (ok)
            for (const QVariant& e : list.toList())
                ok = ok && e.typeId() == QMetaType::QVariantMap;
        if (ok)
            box->reply = reply;
        else
            box->replyError = true;
        box->touch();
    };
    const auto onSend = [box](const QVXPCError& e) { box->sendResult(false)(e); };
    if (kind == kFinish)
        client.registerChangeContentType(message, onReply, onSend);
    else if (kind == kErrorRe)
        client.registerChangeContentTypeErrorRe(message, onReply, onSend);
    else
        client.registerChangeContentTypeCancel(message, onReply, onSend);
    const RegReturnStatus result =
        wait(*box, CancelPolicy::refuse, [this](Box& b) -> std::optional<RegReturnStatus> {
            if (const int e = *errorRe_; e != kNoErrorRe)
                return RegReturnStatus{RegReturnStatus::registerRe, e};
            if (b.sendError) return mapSendError(*b.sendError, b.sendReason);
            if (b.replyError) return RegReturnStatus{RegReturnStatus::error};
            if (b.sendComplete && b.reply) return RegReturnStatus{RegReturnStatus::success};
            return std::nullopt;
        });
    // Only the finish reply is kept, since it becomes the result given to the owner at the end.
    if (kind == kFinish && result == RegReturnStatus{RegReturnStatus::success}) {
        std::lock_guard lock(box->mutex);
        results = box->reply;
    }
    return result;
}

RegReturnStatus QVHContentTypeChangeDBPro::sendLastPage(const QVariantMap& message) {
    return sendOne(message, kFinish);
}

RegReturnStatus QVHContentTypeChangeDBPro::sendErrorRe(const QVHOcrInfo& setting) {
    const RegReturnStatus result = sendOne(attachSessionID(setting.regErrorReInfo()), kErrorRe);
    logResultStatus(QStringLiteral("send to qvhregister ErrorRe"), result);
    return result;
}

// Unlike sendErrorRe, this expects the session id to be in the message already.
RegReturnStatus QVHContentTypeChangeDBPro::sendCancel(const QVariantMap& message) {
    return sendOne(message, kCancel);
}

} // namespace qv::dazu
