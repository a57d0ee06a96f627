#pragma once

// The task controller's state, shared by its frame and its request rows.

#include "dazu/DeadlineTimer.h"
#include "qv/profiles/main/QVTaskController.h"

#include <QHash>

#include <atomic>
#include <mutex>

namespace qv::profiles {

using qv::dazu::DeadlineTimer;

// Reading reply entries: a value of another kind counts as absent.
namespace reply {
std::optional<qint64> integer(const QVariantMap& m, const QString& key);
std::optional<QString> string(const QVariantMap& m, const QString& key);
std::optional<QVariantMap> dictionary(const QVariantMap& m, const QString& key);
std::optional<QVariant> number(const QVariantMap& m, const QString& key);
std::optional<QVariantList> list(const QVariantMap& m, const QString& key);
std::optional<QVariantList> numbers(const QVariantMap& m, const QString& key);
std::optional<QStringList> strings(const QVariantMap& m, const QString& key);
std::optional<QList<QVariantMap>> dictionaries(const QVariantMap& m, const QString& key);
template <class R> std::optional<QList<R>> records(const QVariantMap& m, const QString& key) {
    const auto dicts = dictionaries(m, key);
    if (!dicts) return std::nullopt;
    QList<R> out;
    for (const QVariantMap& d : *dicts)
        out << R().load(d);
    return out;
}
std::optional<QList<QVProfile>> profiles(const QVariantMap& m);
std::optional<QList<QVDevice>> devices(const QVariantMap& m);
std::optional<QVSelectDevice> selectDevice(const QVariantMap& m);
std::optional<QVComSetting> common(const QVariantMap& m);
std::optional<qint64> errorCode(const QVariantMap& m);
} // namespace reply

// Building payload entries.
namespace payload {
QVariant integer(qint64 v);
QVariant notZero(std::optional<qint64> v);
QVariant exactlyOne(std::optional<qint64> v);
QVariantList profiles(const QList<QVProfile>& profiles);
QVariantList devices(const QList<QVDevice>& devices);
QVariantList applications(const QList<QVCustomApplication>& apps);
} // namespace payload

enum class Destination { Daemon, Registration };

// What a converter makes of one reply: deliver (the request ends with the call), keep waiting for a
// later message of the session, or drop the reply handler (the request ends with its time-out).
enum class Verdict { Deliver, Keep, Drop };

struct QVTaskController::Impl : std::enable_shared_from_this<Impl> {
    using Convert = std::function<std::pair<Verdict, std::function<void()>>(const QVariantMap& reply)>;

    struct Pending {
        Convert convert;
        ErrorHandler error;
        QString destination;
        DeadlineTimer::Clock::time_point deadline;
        bool dropped = false;
    };

    explicit Impl(qv::dazu::QVCommunicationClient& client);

    qv::dazu::QVCommunicationClient& client;
    // Guards dicHandler and selectedDevice; never held while a handler runs.
    mutable std::mutex mutex;
    QHash<QString, Pending> dicHandler;
    SelectedDeviceSource selectedDevice;
    std::atomic<int> timeoutMs{kDefaultRequestTimeoutMs};
    DeadlineTimer timer;

    // Registers the reply block and the caller's outcome, sends ACTION, SESSIONID and the payload.
    QString request(const QString& action, Destination to, const QVariantMap& payload, Convert convert,
                    ErrorHandler error);
    // Sends a message under `session` that nothing waits for; only a failed send is reported.
    void sendOnly(const QString& action, Destination to, const QString& session, const QVariantMap& payload,
                  ErrorHandler error);
    static QString destinationName(Destination to);
    void send(Destination to, const QVariantMap& message, ErrorHandler failed);
    // Ends the request: its entry and the bus client's block go.
    std::optional<Pending> take(const QString& session);
    void onSendFailed(const QString& session, const QVXPCError& result);
    void onReply(const QVariantMap& message);
    void scheduleTimeout(const QString& session, DeadlineTimer::Clock::time_point when);
    void checkTimeout(const QString& session);

    // A converter that always delivers `make(reply)` to `handler`.
    template <class T, class Make> static Convert deliver(Handler<T> handler, Make make) {
        return [handler = std::move(handler), make](const QVariantMap& r) {
            T value = make(r);
            return std::pair{Verdict::Deliver, std::function<void()>([handler, value] {
                                 if (handler) handler(value);
                             })};
        };
    }
};

} // namespace qv::profiles
