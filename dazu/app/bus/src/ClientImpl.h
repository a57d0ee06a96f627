#pragma once

// The state of the bus client, shared by its core and its request methods.

#include "dazu/DeadlineTimer.h"
#include "dazu/QVCommunicationClient.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace qv::dazu {

// One request as its method sends it.
struct RequestSpec {
    QString action;
    QString destination;
    bool keep = false;         // the reply handler stays for later messages of the session
    bool largePayload = false; // the message travels as a large-payload file
    int boundMs = 0;           // the longest silence of the peer; 0: the client's bound
};

struct QVCommunicationClient::Impl : std::enable_shared_from_this<Impl> {
    explicit Impl(QVXPCService* service) : xpc(service) {}

    // A request waiting for its outcome.
    struct Request {
        QString processSession;
        CommunicateError error;
        bool keep = false;
        QString finalAction; // ACTION of the reply that ends a kept request
        DeadlineTimer::Clock::time_point deadline;
        int boundMs = 0; // the request's own bound (0: the client's)
    };

    QVXPCService* const xpc;

    // communicateLock guards dicHandler, dicRemoveHandler, dicNotification, dicCompletion,
    // requests and processOwner; processLock guards dicProcessHandler. Never nested, and no
    // handler runs under either, except the clean-up after a reply.
    mutable std::recursive_mutex communicateLock;
    mutable std::recursive_mutex processLock;
    QHash<QString, MessageHandler> dicHandler;
    QHash<QString, CleanUp> dicRemoveHandler;
    QHash<QString, MessageHandler> dicProcessHandler;
    QHash<QString, QString> dicNotification; // broadcast name -> registration id
    QHash<QString, QString> dicCompletion;   // completion name + session -> registration id
    QHash<QString, Request> requests;        // session id -> request
    QHash<QString, QString> processOwner;    // process session id -> session id

    std::atomic<int> timeoutMs{kDefaultRequestTimeoutMs};
    DeadlineTimer timer;

    void unRegisterNotice(const QString& uuid);
    void unRegisterProcessNotice(const QString& uuid);
    QString saveHandler(MessageHandler handler);
    QString saveProcessHandler(MessageHandler handler);
    QString registerNotice(const QString& name, MessageHandler handler);
    void registerCompletion(const QString& name, const QString& session, MessageHandler handler);
    MessageHandler noticeHandler(const QString& name) const;
    void callNotice(const QString& name, const QVariantMap& message) const;

    // Keeps the handlers, sends ACTION, SESSIONID, PROCESSSESSIONID (with a progress handler) and
    // the payload, and returns the session id. With `payloadFirst` the payload is the caller's
    // whole message, in which ACTION and SESSIONID replace entries of the same key.
    QString request(const RequestSpec& spec, const QVariantMap& payload, MessageHandler reply,
                    const MessageHandler* progress, CommunicateError error, bool payloadFirst = false);
    // Sends nothing and gives the error handler code 1; returns an empty session id.
    QString refuse(const RequestSpec& spec, CommunicateError error);
    // Sends a message that belongs to no request of this client (session empty) or to `session`.
    void send(const QString& destination, const QVariantMap& message, bool largePayload,
              const QString& session, CommunicateError error);

    // When the peer's silence ends the request, counted from now: its own bound, never longer than
    // the client's.
    DeadlineTimer::Clock::time_point nextDeadline(int boundMs) const;
    void track(const QString& session, const QString& processSession, const RequestSpec& spec,
               CommunicateError error);
    void scheduleTimeout(const QString& session, DeadlineTimer::Clock::time_point when);
    void checkTimeout(const QString& session);
    // The peer is still at work on the session: its time-out starts again.
    void touch(const QString& session);
    // Ends the request: drops its handlers and hands back what it was waiting with.
    std::optional<Request> finish(const QString& session);

    void route(const std::optional<QVariantMap>& message);
    bool deliverReply(const QString& session, const QVariantMap& message);
    void deliverProgress(const QVariantMap& message);
    void deliverCompletion(const QString& name, const QVariantMap& message);
};

} // namespace qv::dazu
