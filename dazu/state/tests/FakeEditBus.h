/*
 * Records the edit and option-list requests that a test causes and plays the engine's part in
 * answering them. The overridden request methods pack their arguments into a message map and hand
 * it to one recording step, which stores the request under a fresh session ID and passes it to the
 * responder if one is set. Tests read the stored requests back and answer them with a reply or a
 * send error, both handled on one serial queue. A promise action's reports are collected beside
 * this, so a test can run an action, answer its request and compare the outcome.
 */
#pragma once
// An in-process stand-in for the engine's edit and option-list requests: each request is recorded
// with its message, and answered by the responder (when one is set) from a receive thread of its
// own, after the request method has returned.

#include "dazu/state/EditBus.h"

#include "QVReduxKit/Action.h"

#include "QVDispatch/SerialQueue.h"

#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

namespace statetest {

using namespace qv::dazu;

// The reports of one promise, in order: "pending", "fulfilled" or "rejected" with the value.
struct Reports {
    std::mutex mutex;
    QList<std::pair<QString, QVariant>> list;
    // The callback keeps a pointer to this object, so the Reports must outlive every reply that
    // can still settle the promise.
    qv::redux::PromiseAction::Callback as(const QString& what) {
        return [this, what](const QVariant& v) {
            std::lock_guard lock(mutex);
            list.append({what, v});
        };
    }
    // Returns a copy and leaves the list as it is, so size() is the same afterwards.
    QList<std::pair<QString, QVariant>> take() {
        std::lock_guard lock(mutex);
        return list;
    }
    qsizetype size() {
        std::lock_guard lock(mutex);
        return list.size();
    }
};

// Runs a promise action's body with the reports as its callbacks.
inline void run(const qv::redux::ActionPtr& action, Reports& r) {
    // A failed assertion here returns from run() only; the calling test goes on, with no reports.
    auto promise = std::dynamic_pointer_cast<const qv::redux::PromiseAction>(action);
    ASSERT_TRUE(promise);
    promise->promise()(r.as("pending"), r.as("fulfilled"), r.as("rejected"));
}

class FakeEditBus final : public EditBus {
public:
    struct Request {
        QString kind;
        QString sessionID;
        QVariantMap message;
        // Either handler may be empty: requests without progress store an empty one, and a
        // confirmation stores neither.
        MessageHandler reply, progress;
        CommunicateError error;
    };
    using Responder = std::function<void(FakeEditBus& bus, const Request& request)>;

    void setResponder(Responder r) {
        std::lock_guard lock(mutex_);
        responder_ = std::move(r);
    }
    QList<Request> requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    QList<Request> requestsOf(const QString& kind) const {
        QList<Request> out;
        // requests() hands out a copy, so the lock is not held while filtering.
        for (const Request& r : requests())
            if (r.kind == kind) out << r;
        return out;
    }
    void clear() {
        // Forgets the recorded requests only; the responder stays set.
        std::lock_guard lock(mutex_);
        requests_.clear();
    }
    void deliver(const Request& request, const QVariantMap& reply) {
        // The request is captured by value because callers often pass a temporary, such as
        // requests().last(), that is gone before the queue gets to it.
        receive_.async([request, reply] {
            if (request.reply) request.reply(reply);
        });
    }
    void failSend(const Request& request, int code) {
        receive_.async([request, code] {
            // Only the code is filled in; both strings of the error stay empty.
            if (request.error) request.error(QVXPCError{QString(), code, QString()});
        });
    }
    // Waits until everything delivered so far has been handled.
    void drain() {
        // Waits behind the work already queued. A reply that a responder queues while this waits
        // lands behind the empty block, so one drain does not cover it.
        receive_.sync([] {});
    }

    QString changeFilesType(const QStringList& ids, bool isInvoice, MessageHandler reply,
                            MessageHandler progress, CommunicateError error) override {
        return record("typechange", {{"FILEIDS", ids}, {"ISINVOICE", isInvoice}}, reply, progress, error);
    }
    QString editMetaData(const QStringList& ids, const QVariantMap& metaInfo,
                         QVHMETAINFO_RESULT_SOURCE source, MessageHandler reply, MessageHandler progress,
                         CommunicateError error) override {
        return record("editmeta",
                      {{"METAIDS", ids}, {"METAINFOKIND", metaInfo}, {"METAINFO_RESULT_SOURCE", int(source)}},
                      reply, progress, error);
    }
    QString reRecognise(const QStringList& ids, int language, int type, bool searchable, int ombra,
                        MessageHandler reply, CommunicateError error) override {
        // The flag is stored as the number 1 or 0, so tests compare it with an integer.
        return record("rerecognise",
                      {{"OBJECTIDS", ids},
                       {"RECOGNISE_LANG", language},
                       {"RECOGNISE_TYPE", type},
                       {"NEED_SEARCHABLEPDF", searchable ? 1 : 0},
                       {"OMBRA_OCRTYPE", ombra}},
                      reply, {}, error);
    }
    QString initMetaData(const QStringList& kinds, MessageHandler reply, MessageHandler progress,
                         CommunicateError error) override {
        return record("initmeta", {{"METAOPTIONTYPE", kinds}}, reply, progress, error);
    }
    QString addMetaData(const QString& kind, const QString& name, const QString& parent, MessageHandler reply,
                        MessageHandler progress, CommunicateError error) override {
        return record("addmeta", {{"METAOPTIONTYPE", kind}, {"METANAME", name}, {"METAID", parent}}, reply,
                      progress, error);
    }
    QString renameLabel(const QString& id, const QString& name, MessageHandler reply,
                        CommunicateError error) override {
        return record("renamelabel", {{"LABEL_ID", id}, {"LABEL_NAME", name}}, reply, {}, error);
    }
    QString orderLabel(const QStringList& ids, MessageHandler reply, CommunicateError error) override {
        return record("orderlabel", {{"LABEL_IDS", ids}}, reply, {}, error);
    }
    QString removeLabel(const QString& id, MessageHandler reply, CommunicateError error) override {
        return record("removelabel", {{"LABEL_ID", id}}, reply, {}, error);
    }
    QString listManager(const QVariantMap& info, MessageHandler reply, CommunicateError error) override {
        return record("listmanager", {{"LIST_INFO", info}}, reply, {}, error);
    }
    QString getContentsEditByScanTo(MessageHandler reply, CommunicateError error) override {
        return record("scanto", {}, reply, {}, error);
    }
    void confirmExecute(const QString& sessionID, int confirmInfo, CommunicateError error) override {
        // The session being confirmed is in the message under SESSIONID; the request's own
        // sessionID is a new one that nobody receives.
        record("confirm", {{"SESSIONID", sessionID}, {"CONFIRM_INFO", confirmInfo}}, {}, {}, error);
    }

private:
    QString record(const char* kind, QVariantMap message, MessageHandler reply, MessageHandler progress,
                   CommunicateError error) {
        Request r{QLatin1String(kind), QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(),
                  std::move(message),  std::move(reply),
                  std::move(progress), std::move(error)};
        Responder responder;
        {
            std::lock_guard lock(mutex_);
            requests_.append(r);
            // Copied under the lock and called outside it, so a responder can use the bus's
            // locking methods, and a later setResponder() affects later requests only.
            responder = responder_;
        }
        if (responder) receive_.async([this, responder, r] { responder(*this, r); });
        return r.sessionID;
    }

    mutable std::mutex mutex_;
    QList<Request> requests_;
    Responder responder_;
    // Declared last and so destroyed first, before the mutex, list and responder that queued work
    // reaches through this object.
    qv::SerialQueue receive_{"statetest.editreceive"};
};

// An engine that records and never answers: the option-list reloads that file operations send must
// not reach a real bus from the tests.
inline void silenceEditBus() {
    setEditBus(std::make_shared<FakeEditBus>());
}

} // namespace statetest
