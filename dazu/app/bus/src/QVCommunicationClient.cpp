// The client core: handler tables, requests and their outcomes, and the routing of incoming messages.
#include "ClientImpl.h"

#include "QVDBManager/StackSearches.h"
#include "QVLog/QVLog.h"

#include <algorithm>
#include <future>
#include <vector>

#include <QUuid>

namespace qv::dazu {

namespace {

using K = ActionInfo;

QString str(ActionInfo key) {
    return rawValue(key);
}

// A value of the message that is used only when it is a string.
std::optional<QString> stringValue(const QVariantMap& message, const QString& key) {
    // An absent key and a value of another type both come out as nullopt, so callers need one
    // test. An empty string still counts as a value, which is why deliverCompletion also asks
    // isEmpty.
    const auto it = message.constFind(key);
    if (it == message.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

// E is deduced from the list, so the names in one call must come from a single enum; route joins
// names of other enums with a separate comparison.
template <class E> bool isOneOf(const QString& action, std::initializer_list<E> names) {
    for (E name : names)
        if (action == rawValue(name)) return true;
    return false;
}

// The line break keeps the two parts apart: without it, name "AB" with session "C" and name "A"
// with session "BC" would share the key "ABC", and one completion would replace the other.
QString completionKey(const QString& name, const QString& session) {
    return name + u'\n' + session;
}

} // namespace

// ---- the client's state ----

void QVCommunicationClient::Impl::unRegisterNotice(const QString& uuid) {
    // Callers pass an empty id when there is nothing to drop, for instance when registerNotice
    // replaced no earlier handler.
    if (uuid.isEmpty()) return;
    std::lock_guard lock(communicateLock);
    dicHandler.remove(uuid);
    // The clean-up goes together with its handler, so a finished id leaves no entry in either
    // table. Removing an id twice is harmless, and deliverReply relies on that for one-shot
    // requests.
    dicRemoveHandler.remove(uuid);
}

void QVCommunicationClient::Impl::unRegisterProcessNotice(const QString& uuid) {
    if (uuid.isEmpty()) return;
    {
        // The inner block releases processLock before communicateLock is taken, which keeps the
        // rule that the two are never nested.
        std::lock_guard lock(processLock);
        dicProcessHandler.remove(uuid);
    }
    std::lock_guard lock(communicateLock);
    processOwner.remove(uuid);
}

// The returned id is the key of the handler and, for a request, also its session id, so ending a
// session and dropping its reply handler use the same string.
QString QVCommunicationClient::Impl::saveHandler(MessageHandler handler) {
    const QString id = getSessionID();
    std::lock_guard lock(communicateLock);
    dicHandler.insert(id, handler ? std::move(handler) : MessageHandler([](const QVariantMap&) {}));
    return id;
}

QString QVCommunicationClient::Impl::saveProcessHandler(MessageHandler handler) {
    const QString id = getSessionID();
    std::lock_guard lock(processLock);
    // The do-nothing handler matters here too: deliverProgress returns early when it finds none,
    // and the progress message would then not restart the wait of its request.
    dicProcessHandler.insert(id, handler ? std::move(handler) : MessageHandler([](const QVariantMap&) {}));
    return id;
}

// One handler per name: the new one is stored first, then the name is pointed at it, then the old
// one is dropped. A notice arriving in between finds either the old handler or the new one.
QString QVCommunicationClient::Impl::registerNotice(const QString& name, MessageHandler handler) {
    const QString id = saveHandler(std::move(handler));
    QString replaced;
    {
        std::lock_guard lock(communicateLock);
        replaced = dicNotification.value(name);
        dicNotification.insert(name, id);
    }
    // The replaced handler can never be reached again.
    unRegisterNotice(replaced);
    return id;
}

// With a session, the handler is filed under name and session, so several sessions can wait for
// the same completion name at once. Without one it becomes the handler of the name as a whole,
// where a later registration replaces an earlier one.
void QVCommunicationClient::Impl::registerCompletion(const QString& name, const QString& session,
                                                     MessageHandler handler) {
    if (session.isEmpty()) {
        registerNotice(name, std::move(handler));
        return;
    }
    const QString id = saveHandler(std::move(handler));
    QString replaced;
    {
        std::lock_guard lock(communicateLock);
        replaced = dicCompletion.value(completionKey(name, session));
        dicCompletion.insert(completionKey(name, session), id);
    }
    unRegisterNotice(replaced);
}

// Hands back a copy, so that the caller can run it after the lock is released. An unregistered
// name gives an empty id, which matches no stored handler, and the result is then an empty
// function.
QVCommunicationClient::MessageHandler QVCommunicationClient::Impl::noticeHandler(const QString& name) const {
    std::lock_guard lock(communicateLock);
    return dicHandler.value(dicNotification.value(name));
}

// The handler stays registered after the call and serves later notices of that name, unlike in
// deliverCompletion. A notice nobody registered for is dropped.
void QVCommunicationClient::Impl::callNotice(const QString& name, const QVariantMap& message) const {
    if (const MessageHandler handler = noticeHandler(name)) handler(message);
}

// ---- requests and their outcomes ----

QString QVCommunicationClient::Impl::request(const RequestSpec& spec, const QVariantMap& payload,
                                             MessageHandler reply, const MessageHandler* progress,
                                             CommunicateError error, bool payloadFirst) {
    // The reply handler is stored before anything is sent, so that even an immediate answer finds
    // it.
    const QString session = saveHandler(std::move(reply));
    if (!spec.keep) {
        // The clean-up is stored inside this object; a strong pointer in it would make a cycle and
        // keep the object alive for as long as the entry exists.
        std::weak_ptr<Impl> weak = weak_from_this();
        std::lock_guard lock(communicateLock);
        dicRemoveHandler.insert(session, [weak, session] {
            if (auto self = weak.lock()) self->unRegisterNotice(session);
        });
    }
    QString processSession;
    // A null pointer means that the request has no progress channel at all. An empty handler
    // behind a valid pointer still gets an id, so the peer is told where to report and its reports
    // still restart the wait.
    if (progress) processSession = saveProcessHandler(*progress);

    // Whoever inserts last wins. With payloadFirst the caller's map is the base and the entries
    // below overwrite it; otherwise the payload is added last, so it must not carry ACTION,
    // SESSIONID or PROCESSSESSIONID itself.
    QVariantMap message = payloadFirst ? payload : QVariantMap();
    message.insert(str(K::ACTION), spec.action);
    message.insert(str(K::SESSIONID), session);
    if (!processSession.isEmpty()) message.insert(str(K::PROCESSSESSIONID), processSession);
    if (!payloadFirst)
        for (auto it = payload.constBegin(); it != payload.constEnd(); ++it)
            message.insert(it.key(), it.value());

    // Tracked before sending: if the send fails, its callback ends the request through finish,
    // which needs the entry to be in the table already. The error handler is copied here because
    // both the time-out and the send result may need it.
    track(session, processSession, spec, error);
    send(spec.destination, message, spec.largePayload, session, std::move(error));
    return session;
}

QString QVCommunicationClient::Impl::refuse(const RequestSpec& spec, CommunicateError error) {
    QVLOG_ERROR("%s not sent: its arguments are outside the request's contract", qUtf8Printable(spec.action));
    // The error goes through the timer instead of being called from here, in the same way as a
    // time-out. No handler was saved and no request tracked, so there is nothing to undo.
    if (error)
        timer.at(DeadlineTimer::Clock::now(), [error = std::move(error)] {
            error(QVXPCError{QVXPCService::nameTableSuiteName(), qv::xpc::kCodeParameterError,
                             QLatin1String(kReasonOutOfContract)});
        });
    return {};
}

void QVCommunicationClient::Impl::track(const QString& session, const QString& processSession,
                                        const RequestSpec& spec, CommunicateError error) {
    const auto deadline = nextDeadline(spec.boundMs);
    {
        std::lock_guard lock(communicateLock);
        // The final reply is recognised by its name: a kept request with action "X" ends with a
        // message whose ACTION is "X_RE".
        requests.insert(session, Request{processSession, std::move(error), spec.keep,
                                         spec.action + QStringLiteral("_RE"), deadline, spec.boundMs});
        // Progress messages are looked up by their own id; this entry leads deliverProgress back
        // to the request whose wait they extend.
        if (!processSession.isEmpty()) processOwner.insert(processSession, session);
    }
    scheduleTimeout(session, deadline);
}

// The smaller bound wins. With a client bound of 30000 ms, a request bound of 5000 gives 5000, one
// of 60000 gives 30000, and 0 gives 30000. The client's value is read on each call, so a changed
// setting applies from the next deadline on.
DeadlineTimer::Clock::time_point QVCommunicationClient::Impl::nextDeadline(int boundMs) const {
    const int client = timeoutMs.load();
    return DeadlineTimer::Clock::now() +
           std::chrono::milliseconds(boundMs > 0 ? std::min(boundMs, client) : client);
}

// Timer entries are neither moved nor cancelled when a deadline changes or a request ends;
// checkTimeout sorts that out when the entry fires.
void QVCommunicationClient::Impl::scheduleTimeout(const QString& session,
                                                  DeadlineTimer::Clock::time_point when) {
    std::weak_ptr<Impl> weak = weak_from_this();
    timer.at(when, [weak, session] {
        if (auto self = weak.lock()) self->checkTimeout(session);
    });
}

void QVCommunicationClient::Impl::checkTimeout(const QString& session) {
    std::optional<Request> ended;
    {
        std::lock_guard lock(communicateLock);
        const auto it = requests.find(session);
        if (it == requests.end()) return;
        // The deadline may have moved since the timer was set. If it was set for second 10 and
        // progress at second 8 moved the deadline to 18, the entry fires at 10, sees that 18 is
        // still ahead and sets itself again.
        if (DeadlineTimer::Clock::now() < it->deadline) {
            scheduleTimeout(session, it->deadline);
            return;
        }
    }
    // The lock was released above, so a reply may have claimed the request meanwhile. finish looks
    // it up again, and an empty result means that the outcome was already delivered and no
    // time-out is reported.
    ended = finish(session);
    if (!ended) return;
    QVLOG_ERROR("request %s got no answer in time", qUtf8Printable(session));
    if (ended->error)
        ended->error(QVXPCError{QLatin1String(kClientErrorDomain), kCodeRequestTimeout,
                                QLatin1String(kReasonRequestTimeout)});
}

// Only the stored deadline changes; the pending timer entry notices it when it fires. An unknown
// or finished session is ignored.
void QVCommunicationClient::Impl::touch(const QString& session) {
    std::lock_guard lock(communicateLock);
    const auto it = requests.find(session);
    if (it != requests.end()) it->deadline = nextDeadline(it->boundMs);
}

// Taking the entry out of the table under the lock decides who owns the outcome: the first caller
// gets the request with its error handler, a later one gets nullopt.
std::optional<QVCommunicationClient::Impl::Request>
QVCommunicationClient::Impl::finish(const QString& session) {
    std::optional<Request> ended;
    {
        std::lock_guard lock(communicateLock);
        const auto it = requests.find(session);
        if (it == requests.end()) return std::nullopt;
        ended = std::move(*it);
        requests.erase(it);
    }
    unRegisterNotice(session);
    unRegisterProcessNotice(ended->processSession);
    return ended;
}

// Without a service nothing is sent and the error handler is not called from here; a tracked
// request then ends by its time-out. A message sent with an empty session leaves the request table
// alone even when it fails.
void QVCommunicationClient::Impl::send(const QString& destination, const QVariantMap& message,
                                       bool largePayload, const QString& session, CommunicateError error) {
    if (!xpc) return;
    std::weak_ptr<Impl> weak = weak_from_this();
    auto done = [weak, session, error = std::move(error)](const QVXPCError& result) {
        // A message that did not leave ends its request: no answer can come.
        if (result.code != qv::xpc::kCodeSuccess && !session.isEmpty())
            if (auto self = weak.lock()) self->finish(session);
        // Success is passed on as well, so an error handler has to look at the code.
        if (error) error(result);
    };
    if (largePayload)
        xpc->sendInfo4M1(destination, message, std::move(done));
    else
        xpc->sendInfo(destination, message, std::move(done));
}

// ---- routing ----

bool QVCommunicationClient::Impl::deliverReply(const QString& session, const QVariantMap& message) {
    MessageHandler handler;
    bool ends = false;
    {
        std::lock_guard lock(communicateLock);
        // Copied under the lock and run outside it, so the handler may register, send or
        // unregister. False tells route that no handler owns this session.
        handler = dicHandler.value(session);
        if (!handler) return false;
        const auto it = requests.find(session);
        if (it != requests.end()) {
            // A one-shot request ends with its first reply, a kept one only with its final ACTION.
            // Other messages of a kept request, including those without a string ACTION, restart
            // its wait.
            if (!it->keep || stringValue(message, str(K::ACTION)) == it->finalAction)
                ends = true;
            else
                it->deadline = nextDeadline(it->boundMs);
        }
    }
    // Claimed before the handler runs, so that a time-out cannot end the request a second time.
    std::optional<Request> ended;
    if (ends) {
        std::lock_guard lock(communicateLock);
        const auto it = requests.find(session);
        if (it != requests.end()) {
            ended = std::move(*it);
            requests.erase(it);
        }
    }
    handler(message);
    {
        std::lock_guard lock(communicateLock);
        // The clean-up is copied out because it usually removes its own table entry while it runs.
        // It takes communicateLock again, which works only because the mutex is recursive.
        if (const CleanUp cleanUp = dicRemoveHandler.value(session)) cleanUp();
    }
    // A kept request has no built-in clean-up, so its reply handler is dropped here. The progress
    // handler of either kind goes here too, after the final reply was handled.
    if (ended) {
        unRegisterNotice(session);
        unRegisterProcessNotice(ended->processSession);
    }
    return true;
}

void QVCommunicationClient::Impl::deliverProgress(const QVariantMap& message) {
    const auto processSession = stringValue(message, str(K::PROCESSSESSIONID));
    if (!processSession) return;
    MessageHandler handler;
    {
        std::lock_guard lock(processLock);
        handler = dicProcessHandler.value(*processSession);
    }
    if (!handler) return;
    {
        // The wait is restarted before the handler runs, so time spent in the handler counts
        // against the new deadline. A progress id without an owning request skips this, and its
        // handler is still called.
        std::lock_guard lock(communicateLock);
        const QString owner = processOwner.value(*processSession);
        const auto it = requests.find(owner);
        if (it != requests.end()) it->deadline = nextDeadline(it->boundMs);
    }
    handler(message);
}

void QVCommunicationClient::Impl::deliverCompletion(const QString& name, const QVariantMap& message) {
    QString session = stringValue(message, str(K::SESSIONID)).value_or(QString());
    if (session.isEmpty()) session = stringValue(message, QLatin1String(kScanIDKey)).value_or(QString());
    QString id;
    MessageHandler handler;
    {
        std::lock_guard lock(communicateLock);
        // The session's own entry is taken out, so it serves one completion. When there is none,
        // the handler registered for the name as a whole is used.
        if (!session.isEmpty()) id = dicCompletion.take(completionKey(name, session));
        if (id.isEmpty()) id = dicNotification.value(name);
        handler = dicHandler.value(id);
    }
    if (!handler) return;
    handler(message);
    // Completions are one-shot. The name may keep pointing at this id in dicNotification, but the
    // id now leads to no handler until the name is registered again.
    unRegisterNotice(id);
}

void QVCommunicationClient::Impl::route(const std::optional<QVariantMap>& received) {
    if (!received) return;
    const QVariantMap& message = *received;
    // The sender decides which rules apply; each known source has a branch that returns, so a
    // message is not tried against the rules of another source.
    const auto source = stringValue(message, QLatin1String(qv::xpc::SRC_NAME));
    if (!source) return;
    const auto action = stringValue(message, str(K::ACTION));
    using R = ActRegNoticationName;
    using D = ActDevNoticationName;
    using C = ActCloudRegNotificationName;

    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_DBREGISTE)) {
        if (!action) return;
        // Progress comes first and does not end the routing: one message can report progress and
        // also be a completion, a notice or a reply.
        deliverProgress(message);
        if (isOneOf(*action, {R::ACTION_TYPE_CHANGE_REGISTER_ERROR_FINISHED, R::ACTION_TYPE_CHANGE_FINISHED,
                              R::ACTION_TYPE_CHANGE_CANCEL_FINISHED})) {
            deliverCompletion(*action, message);
            return;
        }
        // These names return even when nobody registered for them, so such a message does not
        // reach a session handler although it may carry a SESSIONID.
        if (isOneOf(*action, {R::ACTION_SCAN_FILE_ADD, R::ACTION_CONTENT_INFO_CHANGE,
                              R::ACTION_UPLOAD_INFO_CHANGE, R::ACTION_CONTENT_STATUS_CHANGE,
                              R::ACTION_FILE_DROWOUT_DEAL, R::ACTION_REG_DB_OPENPERENCE,
                              R::ACTION_DAZU_REMOVE_STREAK_ERROR, R::ACTION_DAZU_ASSISTANTDB_MIGRATION_ERROR,
                              R::ACTION_DAZU_METAINFO_FEEDBACK, R::ACTION_DAZU_OCR_ERROR,
                              R::ACTION_CONFIRM_CANCEL_FINISH, R::ACTION_DAZU_ADD_LABEL_ERROR,
                              R::ACTION_FEEDBACK, R::ACTION_TYPE_CHANGE_REGISTER_ERROR}) ||
            *action == rawValue(D::ACTION_DAZU_OPEN_MAIN_WINDOW)) {
            callNotice(*action, message);
            return;
        }
        if (const auto session = stringValue(message, str(K::SESSIONID))) deliverReply(*session, message);
        return;
    }
    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_DEVICE)) {
        if (!action) return;
        const auto session = stringValue(message, str(K::SESSIONID));
        // The session's handler has precedence; only a message it did not take, and whose ACTION
        // is in the list, becomes a profile notice.
        if (!(session && deliverReply(*session, message)) && actionNamesDevice2Profile().contains(*action))
            callNotice(rawValue(D::ACTION_PROFILE_NOTIFICATION), message);
        // Not an alternative to the test above: a message already delivered there is also passed
        // to the notice of its own name.
        if (isOneOf(*action, {D::ACTION_SCANNING_INFO, D::ACTION_SCANNING_SHEETS, D::ACTION_SCANNING_END,
                              D::ACTION_SCANNING_FINISHED, D::ACTION_DAZU_FIRMUPDATE, D::ACTION_RES_ADDEZR,
                              D::ACTION_RES_OPEN_MAIN_WINDOW}))
            callNotice(*action, message);
        return;
    }
    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_IMGPROCESS_DAZU)) {
        // These messages are told apart by event class and event ID, not by ACTION, and reach
        // callers under fixed notice names.
        const auto eventClass = stringValue(message, QLatin1String(monitor::kEventClassKey));
        const auto eventID = stringValue(message, QLatin1String(monitor::kEventIDKey));
        if (!eventClass || !eventID || *eventClass != QLatin1String(monitor::kClassImageMonitor)) return;
        if (*eventID == QLatin1String(monitor::kIdPageResult))
            callNotice(QLatin1String(monitor::kPageResultNotice), message);
        else if (*eventID == QLatin1String(monitor::kIdCancelConfirmed))
            callNotice(QLatin1String(monitor::kCancelConfirmedNotice), message);
        return;
    }
    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU_WIZARD)) {
        if (!action) return;
        if (*action == rawValue(ActionRegName::ACTION_DAZU_OPEN_SCAN_WINDOW))
            callNotice(rawValue(D::ACTION_PROFILE_NOTIFICATION), message);
        else if (*action == rawValue(D::ACTION_DAZU_REGISTER_QUVINDRA_ACCOUNT) ||
                 isOneOf(*action,
                         {C::ACTION_DAZU_REGISTER_QCLOUD_MODE, C::ACTION_SCAN_WINDOW_SYNC_CLOUDPROFILE}))
            callNotice(*action, message);
        return;
    }
    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_QCLOUD)) {
        if (!action) return;
        if (isOneOf(*action, {C::ACTION_QCLOUD_UPDATE, C::ACTION_DAZU_QCLOUD_PDFPAGES_ERROR,
                              C::ACTION_QCLOUD_OPENCLOUDMODE}))
            callNotice(*action, message);
        return;
    }
    if (*source == QLatin1String(qv::xpc::QVXPC_PROCESS_MENUBAR)) {
        if (action && actionNamesDevice2Profile().contains(*action))
            callNotice(rawValue(D::ACTION_PROFILE_NOTIFICATION), message);
        return;
    }
    // Reached only for sources without a branch above.
    if (action && *action == rawValue(ActionRegName::ACTION_SELECT_FOLDER)) callNotice(*action, message);
}

// ---- the public face ----

QVCommunicationClient::QVCommunicationClient()
    : d(std::make_shared<Impl>(QVXPCService::sharedXPCService())) {}

QVCommunicationClient::~QVCommunicationClient() = default;

void QVCommunicationClient::connectXPC(CommunicateError error) {
    if (!d->xpc) return;
    // The service keeps this callback, so it holds the state weakly; once the client is gone,
    // incoming messages are ignored.
    std::weak_ptr<Impl> weak = d;
    d->xpc->connect(
        QLatin1String(qv::xpc::QVXPC_PROCESS_DAZU),
        [weak](const std::optional<QVariantMap>& message) {
            if (auto self = weak.lock()) self->route(message);
        },
        [error = std::move(error)](const QVXPCError& result) {
            if (error) error(result);
        });
}

void QVCommunicationClient::invlidationConnection() {
    if (d->xpc) d->xpc->invalidate();
}

QString QVCommunicationClient::getSessionID() {
    // A random UUID in upper case without braces, 36 characters long. It is never empty, so the
    // empty string can stand for "no id" in the tables.
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
}

// No request stands behind this id: it has no time-out, and the handler stays until it is
// unregistered or a clean-up removes it.
QString QVCommunicationClient::saveCommunBlockRetSessionID(MessageHandler handler) {
    return d->saveHandler(std::move(handler));
}

QString QVCommunicationClient::saveProcessBlockRetSessionID(MessageHandler handler) {
    return d->saveProcessHandler(std::move(handler));
}

// The clean-up runs after a reply to this id, while communicateLock is held, so it must not wait
// for a thread that needs that lock. For a one-shot request it replaces the built-in clean-up.
void QVCommunicationClient::saveRmoveBlock(const QString& uuid, CleanUp handler) {
    if (uuid.isEmpty()) return;
    std::lock_guard lock(d->communicateLock);
    d->dicRemoveHandler.insert(uuid, std::move(handler));
}

void QVCommunicationClient::unRegisterNotice(const QString& uuid) {
    d->unRegisterNotice(uuid);
}

void QVCommunicationClient::unRegisterProcessNotice(const QString& uuid) {
    d->unRegisterProcessNotice(uuid);
}

const QStringList& QVCommunicationClient::actionNamesDevice2Profile() {
    static const QStringList names = {
        "ACTION_DEVICE_PROFILE_SYNC",
        "ACTION_DEVICE_SCAN",
        "ACTION_DEVICE_SCAN_SAVE_PROFILE",
        "ACTION_DEVICE_ON",
        "ACTION_SELDEVICE_STATECHANGE",
        "ACTION_SCANNING_INFO",
        "ACTION_SCANNING_SHEETS",
        "ACTION_SCANNING_ERROR",
        "ACTION_SCANNING_SCAN_BUTTON",
        "ACTION_PROFILE_OPEN_EDIT",
        "ACTION_PROFILE_GET_WINDOW_STATE",
        "ACTION_SCANNING_END",
        "ACTION_SCANNING_FINISHED",
        "ACTION_DEVICE_USB_CONNECT",
        "ACTION_PROFILE_NOTICE_OPEN",
        "ACTION_DEVICE_PROFILE_SYNC_FOR_QCLOUD",
        "ACTION_DEVICE_CONNECT_STATUS_FOR_QCLOUD",
        "ACTION_DAZU_UPDATE_EDITING_DEVICE_INFO",
        "ACTION_DAZU_GET_EDITING_DEVICE_INFO",
        "ACTION_MENUBAR_OPENSCANWINDOW",
        "ACTION_PROFILE_WINDOW_STATE",
        "ACTION_MENUBAR_OPENEDITORADDWINDOW",
        "ACTION_MENUBAR_OPENPREWINDOW",
        "ACTION_RESIDENT_OPENPREWINDOW",
        "ACTION_MENUBAR_OPENHOMEMAINWINDOW",
        "ACTION_ADD_PROFILE_SUCCESS",
        "ACTION_SELDEVICE_CURRENTHOLDSTATE",
        "ACTION_DEVICE_ADMIT_CLICK",
    };
    return names;
}

QString QVCommunicationClient::registerNotice(const QString& name, MessageHandler handler) {
    return d->registerNotice(name, std::move(handler));
}

QString QVCommunicationClient::notificationID(const QString& name) const {
    std::lock_guard lock(d->communicateLock);
    // Empty for a name that was not registered. After a completion the id can outlast its handler;
    // hasHandler tells the difference.
    return d->dicNotification.value(name);
}

void QVCommunicationClient::route(const std::optional<QVariantMap>& message) {
    d->route(message);
}

void QVCommunicationClient::setRequestTimeoutMs(int ms) {
    // Zero and negative values become 1 ms. Deadlines already set keep their time.
    d->timeoutMs = std::max(ms, 1);
}

int QVCommunicationClient::requestTimeoutMs() const {
    return d->timeoutMs;
}

bool QVCommunicationClient::hasHandler(const QString& uuid) const {
    std::lock_guard lock(d->communicateLock);
    return d->dicHandler.contains(uuid);
}

bool QVCommunicationClient::hasProcessHandler(const QString& uuid) const {
    std::lock_guard lock(d->processLock);
    return d->dicProcessHandler.contains(uuid);
}

QVariantMap QVCommunicationClient::unarchiveSearchReply(const QVariantMap& reply) {
    const auto files = reply.constFind(str(K::FILES));
    // A reply without a list under FILES is returned unchanged.
    if (files == reply.constEnd() || files->typeId() != QMetaType::QVariantList) return reply;
    std::vector<QByteArray> chunks;
    for (const QVariant& element : files->toList()) {
        if (element.typeId() != QMetaType::QVariantMap) continue;
        const QVariant data = element.toMap().value(qv::db::kFetchedResultsKey);
        if (data.typeId() != QMetaType::QByteArray) continue;
        chunks.push_back(data.toByteArray());
    }
    // A large result comes in several chunks: they are decoded side by side, each but the first on
    // a thread of its own, and joined in their order.
    std::vector<std::future<QVariantList>> later;
    for (size_t i = 1; i < chunks.size(); ++i)
        later.push_back(std::async(std::launch::async,
                                   [&data = chunks[i]] { return qv::db::StackSearches::decodeChunk(data); }));
    QVariantList results;
    // The first chunk is decoded on this thread while the others run. With three chunks, two
    // threads are started and the results are joined as 0, 1, 2.
    if (!chunks.empty()) results = qv::db::StackSearches::decodeChunk(chunks.front());
    for (auto& f : later)
        results += f.get();
    QVariantMap unpacked = reply;
    unpacked.insert(str(K::FILES), results);
    return unpacked;
}

QVCommunicationClient& qvCommunicateClient() {
    static QVCommunicationClient* client = new QVCommunicationClient; // lives until the process ends
    return *client;
}

} // namespace qv::dazu
