/*
 * Runs the OCR part of a type change through a separate image server process. create decides
 * whether the server is needed and launches it; imageProcess then sends the start message, the
 * pages and the finish message and waits for the replies. Replies arrive as notices on another
 * thread and are collected in replies_, while a Box shared with the callbacks tracks sending and
 * completion. Afterwards imgProResults turns the collected replies into the records to be
 * registered. Contents that need no server skip the exchange and yield default values, so the
 * caller treats both kinds alike.
 */
#include "dazu/typechange/QVHContentTypeChangeImagePro.h"

#include "QVLog/QVLog.h"
#include "dazu/QVCommunicationClient.h"
#include "dazu/common/QVHCommon.h"
#include "dazu/typechange/QVHUtility.h"
#include "qv/launch/Launch.h"
#include "qv/plist/Archive.h"
#include "qv/plist/QtPlist.h"

#include <QFileInfo>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>

namespace qv::dazu {

namespace {
namespace I = ImgProPlistKey;
constexpr auto kPollCap = std::chrono::milliseconds(500);
constexpr char kReplyNotice[] = "smecspsf";
std::atomic<int> g_checkIntervalMs{500};

QString imageServerName() {
    return QLatin1String(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU);
}

// A reply carries its real content as an archived record inside a byte array. Nothing is returned
// when that value has another type, and the callers report this as -1.
std::optional<QVariantMap> endInfo(const QVariantMap& message) {
    const QVariant data = message.value(QLatin1String(I::spck));
    if (data.typeId() != QMetaType::QByteArray) return std::nullopt;
    return qv::plist::unarchiveRecord(data.toByteArray(), QStringList{QLatin1String(I::kArchiveType)});
}

// A missing key and a value that is not numeric both give nothing, so callers need a single check.
std::optional<qint64> number(const QVariantMap& m, const char* key) {
    const QVariant v = m.value(QLatin1String(key));
    if (!qv::plist::variantIsNumber(v)) return std::nullopt;
    return qv::plist::variantAsInteger(v);
}

void logResultStatus(const QString& phrase, ImgProReturnStatus s) {
    QVHUtility::log(QStringLiteral("%1 -> %2").arg(phrase, rawValue(s)));
}
} // namespace

QString rawValue(ImgProReturnStatus s) {
    switch (s) {
    case ImgProReturnStatus::success:
        return QStringLiteral("success");
    case ImgProReturnStatus::error:
        return QStringLiteral("error");
    case ImgProReturnStatus::cancelled:
        return QStringLiteral("cancelled");
    case ImgProReturnStatus::diskFull:
        return QStringLiteral("diskFull");
    case ImgProReturnStatus::allWhitePages:
        return QStringLiteral("allWhitePages");
    case ImgProReturnStatus::ocrProcOpenPDFFail:
        return QStringLiteral("ocrProcOpenPDFFail");
    }
    return {};
}

// ---- launching ----

void ProcessController::setCheckIntervalMsForTest(int ms) {
    g_checkIntervalMs = ms;
}

// Returns the process id once the server is found running, or 0 on failure. It blocks the caller
// meanwhile: 120 rounds at the default 500 ms make about 60 seconds.
pid_t ProcessController::launchOCRProcessWithParam(const QString& param) {
    auto program = qv::launch::Registry::shared().program(QLatin1String(kImageProcessBundleId));
    if (!program || program->executable.isEmpty() || !QFileInfo(program->executable).isExecutable()) return 0;
    // This is the same name that sendPages addresses the pages to, so the two must stay in step.
    program->registerName = imageServerName();
    QString error;
    const pid_t started = qv::launch::launch(*program, {param}, &error);
    if (started <= 0) {
        QVLOG_ERROR("launch of the image server failed: %s", qPrintable(error));
        return 0;
    }
    for (int round = 0; round < 120; ++round) {
        QVLOG_INFO("--------- sleep time : %d second(s) ---------", round);
        // The id must match the process started here; another running instance does not count as
        // success.
        if (const pid_t running = qv::launch::runningPid(*program); running == started) return running;
        // A server that died during startup ends the wait at once instead of using up the
        // remaining rounds.
        if (!QVHUtility::isProcessAlive(started)) return 0;
        QThread::msleep(g_checkIntervalMs);
    }
    // A server that never registered must not take the next content's messages.
    ::kill(started, SIGTERM);
    return 0;
}

// ---- replies ----

int ImgProResultReceiver::receive(const QVariantMap& message) {
    // The return value is 0 for an accepted message, -1 for a malformed one, and otherwise the
    // server's own end status, which sendPages translates.
    const auto info = endInfo(message);
    if (!info) return -1;
    const QVariant last = info->value(QLatin1String("LASTPAGE"));
    if (!qv::plist::variantIsNumber(last)) return -1;
    // The closing message brings only the number of contents sent and adds no result path. The
    // other messages bring one path each.
    if (qv::plist::variantAsBool(last).value_or(false)) {
        const auto count = number(*info, "SENDCONTENTCOUNT");
        if (!count) return -1;
        countReplied = *count;
        return 0;
    }
    const auto status = number(*info, "ENDSTATUS");
    if (!status) return -1;
    // Checked before the path, because a failed page is reported by its status whether or not a
    // path came along.
    if (*status != 0) return int(*status);
    const QVariant path = info->value(QLatin1String("PAGERESULTPATH"));
    if (path.typeId() != QMetaType::QString) return -1;
    results << path.toString();
    return 0;
}

// Shared by the send callbacks, the notice handler and the waiting function, with the mutex
// guarding its fields. Pages, finish message and replies are tracked separately because they
// complete independently.
struct QVHContentTypeChangeImagePro::Box {
    std::mutex mutex;
    std::condition_variable changed;
    quint64 generation = 0;
    int pages = 0;
    int delivered = 0;
    std::optional<int> pageError, finishError;
    bool pageComplete = false, finishComplete = false;
    // Set by the first reply that settles the outcome, good or bad; replyCode means nothing before
    // that.
    bool replyDone = false;
    int replyCode = 0; // 0 complete, otherwise the end code
    // The mutex must be held. The counter lets the waiting loop restart its inactivity clock only
    // when something was recorded.
    void touch() {
        ++generation;
        changed.notify_all();
    }
};

// Null means that the launch failed. A step without a server is a valid result: imageProcess
// recognises it and finishes without sending anything.
std::unique_ptr<QVHContentTypeChangeImagePro> QVHContentTypeChangeImagePro::create(QVHOcrInfo& info,
                                                                                   RespondCancel respond) {
    std::unique_ptr<QVHContentTypeChangeImagePro> step(
        new QVHContentTypeChangeImagePro(info, std::move(respond)));
    if (info._toDocType == DocType::photo && !info._hasRaw) return step;
    if (!isCreatedByQuvindra(info._toDocType, info._fileType, info._fileList)) {
        QVLOG_WARN("The document is maded by other companies, ocr do not perform.");
        return step;
    }
    // The server is started for this one content, and its argument tells whether raw data is
    // there.
    step->imageMonitorApp_ = ProcessController::launchOCRProcessWithParam(info._hasRaw ? "1" : "3");
    if (step->imageMonitorApp_ <= 0) {
        QVHUtility::log(QStringLiteral("Launch ImageProcess failed"));
        return nullptr;
    }
    return step;
}

QVHContentTypeChangeImagePro::QVHContentTypeChangeImagePro(QVHOcrInfo& info, RespondCancel respond)
    : _ocrInfo(info), _respondCancelHandler(std::move(respond)) {}

QVHContentTypeChangeImagePro::~QVHContentTypeChangeImagePro() = default;

bool QVHContentTypeChangeImagePro::isTerminated() const {
    return !QVHUtility::isProcessAlive(imageMonitorApp_);
}

// Decides whether OCR is attempted at all. For file type 3 cards and receipts are judged by their
// first file, other types by every file: if the first file passes and the second does not, a
// receipt is accepted and a document is not.
bool QVHContentTypeChangeImagePro::isCreatedByQuvindra(DocType toDocType, int fileType,
                                                       const QStringList& files) {
    if (files.isEmpty()) return false;
    switch (fileType) {
    case 1:
        return QVHCommon::isPdfCreatedByQuvindra(files.first());
    case 2:
        return QVHCommon::isJpgCreatedByQuvindra(files.first());
    case 3:
        if (toDocType == DocType::bussinessCard || toDocType == DocType::receipt)
            return QVHCommon::isJpgCreatedByQuvindra(files.first());
        for (const QString& f : files)
            if (!QVHCommon::isJpgCreatedByQuvindra(f)) return false;
        return true;
    default:
        return false;
    }
}

// Waits for the send callback only, not for a reply from the server, and returns true if the
// message was delivered. A cancel request is turned down while it waits.
bool QVHContentTypeChangeImagePro::sendAndWaitRefusingCancel(const QVariantMap& message, bool start) {
    auto box = std::make_shared<Box>();
    auto onSend = [box](const QVXPCError& e) {
        std::lock_guard lock(box->mutex);
        if (box->finishError || box->finishComplete) return;
        if (e.code != 0) {
            box->finishError = e.code;
            QVHUtility::log(QStringLiteral("send error %1: %2").arg(e.code).arg(e.localizedFailureReason));
        } else {
            box->finishComplete = true;
        }
        box->touch();
    };
    if (start)
        qvCommunicateClient().changeContentTypeStart(message, onSend);
    else
        qvCommunicateClient().changeContentType(message, onSend);
    std::unique_lock lock(box->mutex);
    while (!box->finishError && !box->finishComplete) {
        if (_isRequestCancel) {
            _isCancelled = -1;
            // The handler is called without the mutex, so that the send callback is not held up
            // and the result can be recorded meanwhile.
            lock.unlock();
            _respondCancelHandler(false);
            lock.lock();
        }
        box->changed.wait_for(lock, kPollCap);
    }
    return box->finishComplete;
}

ImgProReturnStatus QVHContentTypeChangeImagePro::imageProcess() {
    QVHUtility::log(QStringLiteral("imageProcess start"));
    // These defaults stand when no reply replaces them, so a content that skips OCR still gives a
    // complete record with empty texts.
    replies_->noRaw = {
        {"LANG", 0}, {"RECEIPTTYPE", 0}, {"TITLEFILE", ""}, {"TEXTFILE", ""}, {"METAFILE", ""}};
    // This is the first case in which create launched no server, so it has to be handled before
    // the messages are sent.
    if (_ocrInfo._toDocType == DocType::photo && !_ocrInfo._hasRaw) return ImgProReturnStatus::success;
    if (imageMonitorApp_ <= 0) {
        // Not written by the suite's scanning software: registered as it is.
        _ocrInfo._hasRaw = false;
        // The language follows from the target type. Where the type has none the key is removed,
        // and imgProResults then leaves the language out instead of reporting 0.
        if (const auto lang = QVHOcrInfo::getLangCodeByDocType(_ocrInfo._toDocType))
            replies_->noRaw["LANG"] = *lang;
        else
            replies_->noRaw.remove("LANG");
        QVLOG_WARN("The document is maded by other companies, ocr do not perform.");
        return ImgProReturnStatus::success;
    }
    // The pages may follow only after the start message was delivered.
    if (!sendAndWaitRefusingCancel(_ocrInfo.ocrStartInfo(), true)) {
        logResultStatus(QStringLiteral("send to imageProcess startInfo"), ImgProReturnStatus::error);
        return ImgProReturnStatus::error;
    }
    logResultStatus(QStringLiteral("send to imageProcess startInfo"), ImgProReturnStatus::success);
    const ImgProReturnStatus pages = sendPages(_ocrInfo.ocrPageInfos(), _ocrInfo.ocrFinishInfo());
    logResultStatus(QStringLiteral("send to imageProcess pageInfo"), pages);
    // imgProcessEnd further down is reached only after a successful exchange; the other outcomes
    // leave here and are handled by the caller.
    if (pages != ImgProReturnStatus::success) return pages;
    QVHUtility::log(QStringLiteral("imageProcess end"));
    _ocrInfo.imgProcessEnd();
    return ImgProReturnStatus::success;
}

// Nothing means that more messages are expected, 0 that the replies are complete, and another
// value is the code the exchange ends with. With raw data there is a message per page and a
// closing one; without it a single message carries everything.
std::optional<int> QVHContentTypeChangeImagePro::replyHandle(Replies& replies, const QVariantMap& message) {
    if (replies.hasRaw) {
        const int r = replies.receiver.receive(message);
        if (r != 0) {
            QVHUtility::log(QStringLiteral("replyHandleErro: %1").arg(r));
            return r;
        }
        QVHUtility::log(QStringLiteral("receive one reply"));
        return replies.receiver.isFinished() ? std::optional<int>(0) : std::nullopt;
    }
    const auto info = endInfo(message);
    if (!info) return -1;
    const auto status = number(*info, "ENDSTATUS");
    if (!status) return -1;
    if (*status != 0) return int(*status);
    // The language must be an integer, which is stricter than number alone: a value such as 1.5
    // counts as missing.
    const auto lang = qv::plist::variantIsInteger(info->value("LANG")) ? number(*info, "LANG") : std::nullopt;
    const auto text = [&](const char* key) -> std::optional<QString> {
        const QVariant v = info->value(QLatin1String(key));
        return v.typeId() == QMetaType::QString ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    QString title, body, meta;
    qint64 receiptType = 0;
    // Each type has its own required fields, and a missing one makes the reply malformed. A
    // document needs title and text files, cards and receipts need the meta file.
    switch (replies.toDocType) {
    case DocType::document:
        if (!lang || !text("TITLEFILE") || !text("TEXTFILE")) return -1;
        title = *text("TITLEFILE");
        body = *text("TEXTFILE");
        break;
    case DocType::bussinessCard:
    case DocType::receipt:
        if (!lang || !text("METAFILE")) return -1;
        meta = *text("METAFILE");
        // Optional: without an integer here the reply is still accepted and the value stays 0.
        if (qv::plist::variantIsInteger(info->value("RECEIPTTYPE")))
            receiptType = *number(*info, "RECEIPTTYPE");
        break;
    case DocType::photo:
        // imageProcess finishes photos without raw data before anything is sent, so no reply is
        // expected for them.
        return -1;
    }
    qint64 language = *lang;
    // A reported 0 is replaced by the language of the target type, and stays 0 if that type has
    // none.
    if (language == 0) language = QVHOcrInfo::getLangCodeByDocType(replies.toDocType).value_or(0);
    replies.noRaw = {{"LANG", language},
                     {"RECEIPTTYPE", receiptType},
                     {"TITLEFILE", title},
                     {"TEXTFILE", body},
                     {"METAFILE", meta}};
    return 0;
}

// Sends all pages and the finish message at once, then waits for deliveries, replies and the end
// of the server process. It returns the first decisive outcome.
ImgProReturnStatus QVHContentTypeChangeImagePro::sendPages(const QVariantList& pageInfos,
                                                           const QVariantMap& lastInfo) {
    auto box = std::make_shared<Box>();
    box->pages = int(pageInfos.size());
    // An empty list triggers no page callback, so it has to count as complete from the start.
    box->pageComplete = pageInfos.isEmpty();
    QVCommunicationClient& client = qvCommunicateClient();
    // The handler runs on the bus's receive queue and keeps only shared state: a late answer may
    // still be handled after this function has unregistered it.
    replies_->hasRaw = _ocrInfo._hasRaw;
    replies_->toDocType = _ocrInfo._toDocType;
    // Registered before the first page is sent, so that a quick reply is not lost.
    const QString notice =
        client.registerNotice(QLatin1String(kReplyNotice), [replies = replies_, box](const QVariantMap& m) {
            std::lock_guard lock(box->mutex);
            if (box->replyDone) return;
            if (const auto r = replyHandle(*replies, m)) {
                box->replyDone = true;
                box->replyCode = *r;
            }
            // Also called for replies that settle nothing yet, because each one shows that the
            // server is still working.
            box->touch();
        });
    for (const QVariant& page : pageInfos)
        QVXPCService::sharedXPCService()->sendInfo(imageServerName(), page.toMap(),
                                                   [box](const QVXPCError& e) {
                                                       std::lock_guard lock(box->mutex);
                                                       // The first error or the completion is final. With
                                                       // three pages, a failure of the second leaves
                                                       // delivered at 1 and the third result is ignored.
                                                       if (box->pageError || box->pageComplete) return;
                                                       if (e.code != 0)
                                                           box->pageError = e.code;
                                                       else if (++box->delivered >= box->pages)
                                                           box->pageComplete = true;
                                                       box->touch();
                                                   });
    // Sent without waiting for the page callbacks; the loop below requires both to complete.
    client.changeContentType(lastInfo, [box](const QVXPCError& e) {
        std::lock_guard lock(box->mutex);
        if (box->finishError || box->finishComplete) return;
        if (e.code != 0)
            box->finishError = e.code;
        else
            box->finishComplete = true;
        box->touch();
    });

    auto lastChange = std::chrono::steady_clock::now();
    quint64 seen = 0;
    std::optional<ImgProReturnStatus> result;
    std::unique_lock lock(box->mutex);
    while (!result) {
        if (_isRequestCancel) {
            _isCancelled = -1;
            // Released so that replies are still recorded while the owner decides.
            lock.unlock();
            _respondCancelHandler(true);
            while (_isCancelled == -1)
                QThread::msleep(50);
            lock.lock();
            if (_isCancelled == 1) {
                // The server is left running here, because the caller sends it a cancel message
                // through cancelProcess.
                result = ImgProReturnStatus::cancelled;
                break;
            }
            // The owner's thinking time is not charged to the server.
            lastChange = std::chrono::steady_clock::now();
        }
        // Sampled once per pass, so that the checks below agree on whether the server is alive.
        const bool ended = isTerminated();
        if (box->pageError || box->finishError) {
            QVHUtility::log(
                QStringLiteral("send error %1").arg(box->pageError.value_or(box->finishError.value_or(0))));
            result = ImgProReturnStatus::error;
        } else if (!box->replyDone && ended) {
            // The server ended before its replies were complete, so waiting longer could bring
            // nothing.
            QVHUtility::log(QStringLiteral("imageProcess is in abnormal status"));
            result = ImgProReturnStatus::error;
        } else if (box->replyDone && box->replyCode == ErrCode_ALLWHITEPAGES) {
            result = ImgProReturnStatus::allWhitePages;
        } else if (box->replyDone && box->replyCode == ErrCode_DiskFull) {
            result = ImgProReturnStatus::diskFull;
        } else if (box->replyDone && box->replyCode == ErrCode_OCRPROCESS_OPENPDFFAIL) {
            result = ImgProReturnStatus::ocrProcOpenPDFFail;
        } else if (box->replyDone && box->replyCode != 0) {
            result = ImgProReturnStatus::error;
        } else if (box->replyDone && box->pageComplete && box->finishComplete && ended) {
            // Success also needs the server to have exited. Its exit wakes nobody, so it is
            // noticed by the next timed pass, within about 500 ms. A server that stays alive after
            // its last reply runs into the inactivity limit and gives an error.
            result = ImgProReturnStatus::success;
        } else {
            if (box->generation != seen) {
                seen = box->generation;
                lastChange = std::chrono::steady_clock::now();
            }
            // Measured from the last recorded event, so a long job is fine as long as messages
            // keep coming.
            if (std::chrono::steady_clock::now() - lastChange > std::chrono::milliseconds(inactivityMs_)) {
                QVHUtility::log(QStringLiteral("no answer from the image server"));
                result = ImgProReturnStatus::error;
                break;
            }
            box->changed.wait_for(lock, kPollCap);
        }
    }
    // The notice handler takes this mutex, so it is released before unregistering to let a running
    // handler finish.
    lock.unlock();
    client.unRegisterNotice(notice);
    // A server that failed or was given up on is ended, so that it cannot take the next content's
    // messages under the same bus name.
    if (*result != ImgProReturnStatus::success && *result != ImgProReturnStatus::cancelled && !isTerminated())
        ::kill(imageMonitorApp_, SIGTERM);
    return *result;
}

// Used after imageProcess returned cancelled, while the server may still be working. A failed send
// is only logged, since the change ends as cancelled either way.
void QVHContentTypeChangeImagePro::cancelProcess() {
    const bool ok = sendAndWaitRefusingCancel(_ocrInfo.ocrCancelInfo(), false);
    logResultStatus(QStringLiteral("send to imageProcess cancel"),
                    ok ? ImgProReturnStatus::success : ImgProReturnStatus::error);
}

// With raw data there is one record per page path received, otherwise exactly one record.
// dbProcess adds this number to its page total, so a content without raw data counts as 1.
QVariantList QVHContentTypeChangeImagePro::imgProResults() const {
    QVariantList out;
    if (_ocrInfo._hasRaw) {
        for (const QString& path : replies_->receiver.results) {
            QVariantMap m = readDataFromPath(path);
            // Inserted after the file is read, so the path used here replaces one the file may
            // contain.
            m.insert(QLatin1String(DBPlistKey::ContentFilePath), path);
            out << m;
        }
        return out;
    }
    QVariantMap m;
    // Keys that are absent stay absent, which matters for a language removed earlier. Zeros and
    // empty strings are copied like other values.
    const auto copy = [&](const char* from, const char* to) {
        if (replies_->noRaw.contains(QLatin1String(from)))
            m.insert(QLatin1String(to), replies_->noRaw.value(QLatin1String(from)));
    };
    copy("LANG", DBPlistKey::OcrLanguage);
    copy("RECEIPTTYPE", DBPlistKey::OCRResultType);
    copy("TITLEFILE", DBPlistKey::OCRResultTitleFile);
    copy("TEXTFILE", DBPlistKey::OCRResultTextFile);
    copy("METAFILE", DBPlistKey::OCRResultMetaFile);
    out << m;
    return out;
}

} // namespace qv::dazu
