// The task controller's frame: session ids, the handler table, the one outcome of each request,
// and the conversions the converters share.
#include "TaskControllerImpl.h"

#include "QVLog/QVLog.h"
#include "qv/plist/QtPlist.h"
#include "qv/profiles/Vocabulary.h"

#include <mutex>

namespace qv::profiles {

using Client = qv::dazu::QVCommunicationClient;
using IK = InformationKey;

// ---- records ----

#define QV_FIELD(R, name) field<&R::name>(#name)

// The macro passes each member pointer together with its own spelling, so renaming a member also
// changes the string stored in this table.
const QVDeviceInfo::FieldTable& QVDeviceInfo::fields() {
    using R = QVDeviceInfo;
    // Built once, on the first call; the language makes that initialisation thread-safe, and
    // callers share the one table by reference.
    static const FieldTable t{
        QV_FIELD(R, Vendor),          QV_FIELD(R, DeviceSerialNo), QV_FIELD(R, ConnectType),
        QV_FIELD(R, Power),           QV_FIELD(R, BatteryLeft),    QV_FIELD(R, UpdateFirm),
        QV_FIELD(R, ScanCount),       QV_FIELD(R, RollerSetCount), QV_FIELD(R, RollerSet),
        QV_FIELD(R, PadAssyCount),    QV_FIELD(R, PadSet),         QV_FIELD(R, DeviceState),
        QV_FIELD(R, FirmwareVersion), QV_FIELD(R, WifiDisableMode)};
    return t;
}

const QVCertificate::FieldTable& QVCertificate::fields() {
    using R = QVCertificate;
    static const FieldTable t{QV_FIELD(R, type), QV_FIELD(R, Path), QV_FIELD(R, Password)};
    return t;
}

#undef QV_FIELD

// Keeps one of two bundle families and passes every other application through in its original
// order. With all four outside bundles in the list, the own ones go; with three, say Word, Excel
// and PowerPoint, the count is 3 and the outside ones go, even if no own bundle is there to
// replace them.
QList<QVExtApplication> getExtAppLists(const QList<QVExtApplication>& extAppList) {
    using B = QVApplicationBundle;
    const QStringList outside{rawString(B::AppBundle_Word), rawString(B::AppBundle_Excel),
                              rawString(B::AppBundle_PowerPoint), rawString(B::AppBundle_SearchablePDF)};
    const QStringList own{rawString(B::AppBundle_NWord), rawString(B::AppBundle_NExcel),
                          rawString(B::AppBundle_NPowerPoint), rawString(B::AppBundle_NSearchablePDF)};
    qsizetype outsideCount = 0;
    for (const QVExtApplication& app : extAppList)
        if (outside.contains(app.ApplicationBundle)) ++outsideCount;
    const QStringList& dropped = outsideCount == 4 ? own : outside;
    QList<QVExtApplication> kept;
    for (const QVExtApplication& app : extAppList)
        if (!dropped.contains(app.ApplicationBundle)) kept << app;
    return kept;
}

// ---- reading replies ----

namespace reply {

// Checks the stored type instead of converting, so a double, a bool or the string "5" gives
// nullopt, just as a missing key does. A caller can therefore tell a real 0 from no value.
std::optional<qint64> integer(const QVariantMap& m, const QString& key) {
    const auto it = m.constFind(key);
    if (it == m.constEnd()) return std::nullopt;
    switch (it->typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return it->toLongLong();
    default:
        return std::nullopt;
    }
}

std::optional<QString> string(const QVariantMap& m, const QString& key) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || it->typeId() != QMetaType::QString) return std::nullopt;
    return it->toString();
}

std::optional<QVariantMap> dictionary(const QVariantMap& m, const QString& key) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || it->typeId() != QMetaType::QVariantMap) return std::nullopt;
    return it->toMap();
}

std::optional<QVariant> number(const QVariantMap& m, const QString& key) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || !qv::plist::variantIsNumber(*it)) return std::nullopt;
    return *it;
}

std::optional<QVariantList> list(const QVariantMap& m, const QString& key) {
    const auto it = m.constFind(key);
    if (it == m.constEnd() || it->typeId() != QMetaType::QVariantList) return std::nullopt;
    return it->toList();
}

// An empty array is a valid result and gives an empty list; one element that is not a number makes
// the whole entry absent, so no caller sees a shortened list.
std::optional<QVariantList> numbers(const QVariantMap& m, const QString& key) {
    auto l = list(m, key);
    if (!l) return std::nullopt;
    for (const QVariant& e : *l)
        if (!qv::plist::variantIsNumber(e)) return std::nullopt;
    return l;
}

// Stops at the first element that is not a string and discards what was collected: ["a", 1] gives
// nullopt, not ["a"].
std::optional<QStringList> strings(const QVariantMap& m, const QString& key) {
    auto l = list(m, key);
    if (!l) return std::nullopt;
    QStringList out;
    for (const QVariant& e : *l) {
        if (e.typeId() != QMetaType::QString) return std::nullopt;
        out << e.toString();
    }
    return out;
}

// An array of dictionaries as a whole; one element of another kind makes it unusable.
std::optional<QList<QVariantMap>> dictionaries(const QVariantMap& m, const QString& key) {
    auto l = list(m, key);
    if (!l) return std::nullopt;
    QList<QVariantMap> out;
    for (const QVariant& e : *l) {
        if (e.typeId() != QMetaType::QVariantMap) return std::nullopt;
        out << e.toMap();
    }
    return out;
}

// Distinguishes an empty Profiles array, which gives an empty list, from a missing or malformed
// one, which gives nullopt. Converters such as envsettingSaveResult choose their result on that
// difference.
std::optional<QList<QVProfile>> profiles(const QVariantMap& m) {
    return records<QVProfile>(m, infoKey(IK::Profiles));
}
std::optional<QList<QVDevice>> devices(const QVariantMap& m) {
    return records<QVDevice>(m, infoKey(IK::Devices));
}
std::optional<QVSelectDevice> selectDevice(const QVariantMap& m) {
    const auto d = dictionary(m, infoKey(IK::SelectDevice));
    if (!d) return std::nullopt;
    return QVSelectDevice::from(*d);
}
// The application list is filtered here, so every converter that reads the common settings gets
// the reduced list, not the one in the message.
std::optional<QVComSetting> common(const QVariantMap& m) {
    const auto d = dictionary(m, infoKey(IK::Common));
    if (!d) return std::nullopt;
    QVComSetting setting = QVComSetting().load(*d);
    setting.ExtensionAppList = getExtAppLists(setting.ExtensionAppList);
    return setting;
}
std::optional<qint64> errorCode(const QVariantMap& m) {
    return integer(m, infoKey(IK::ERROR_CODE));
}

} // namespace reply

// ---- payloads ----

namespace payload {

// Stores a qint64, so the variant has type LongLong, one of the four kinds that reply::integer
// accepts.
QVariant integer(qint64 v) {
    return QVariant::fromValue(v);
}
// 0 when the argument is 0; 1 for any other value and when it is absent.
QVariant notZero(std::optional<qint64> v) {
    // The condition groups as (v && *v == 0), so an absent value takes the branch for 1: absent
    // gives 1, 0 gives 0 and 7 gives 1.
    return integer(v && *v == 0 ? 0 : 1);
}
// 1 when the argument is exactly 1; 0 for any other value and when it is absent.
QVariant exactlyOne(std::optional<qint64> v) {
    // Absence leads to 0 here, the opposite of notZero; swapping the two helpers would change what
    // an omitted argument means to the receiver.
    return integer(v && *v == 1 ? 1 : 0);
}
QVariantList profiles(const QList<QVProfile>& profiles) {
    QVariantList out;
    for (const QVProfile& p : profiles)
        out << p.toDict();
    return out;
}
QVariantList devices(const QList<QVDevice>& devices) {
    QVariantList out;
    for (const QVDevice& d : devices)
        out << d.toDict();
    return out;
}
QVariantList applications(const QList<QVCustomApplication>& apps) {
    QVariantList out;
    for (const QVCustomApplication& a : apps)
        out << a.toDict();
    return out;
}

} // namespace payload

// ---- the frame ----

QVTaskController::Impl::Impl(Client& c) : client(c) {}

// Runs in a fixed order: obtain the session id, store the pending entry, arm the time-out, then
// send. The entry must be in place before the message leaves, because onReply ignores a session it
// cannot find and a fast answer would be lost.
QString QVTaskController::Impl::request(const QString& action, Destination to, const QVariantMap& payload,
                                        Convert convert, ErrorHandler error) {
    const QString destination = destinationName(to);
    // The callbacks hold weak pointers, so neither the bus client nor the timer keeps the
    // controller's state alive, and a late call after its end does nothing.
    std::weak_ptr<Impl> weak = weak_from_this();
    // The bus client calls the block for every message under the session until it is unregistered.
    const QString session = client.saveCommunBlockRetSessionID([weak](const QVariantMap& message) {
        if (auto self = weak.lock()) self->onReply(message);
    });
    // The deadline is fixed here; a later setRequestTimeoutMs affects new requests, not this one.
    const auto deadline = DeadlineTimer::Clock::now() + std::chrono::milliseconds(timeoutMs.load());
    {
        std::lock_guard lock(mutex);
        dicHandler.insert(session,
                          Pending{std::move(convert), std::move(error), destination, deadline, false});
    }
    scheduleTimeout(session, deadline);

    QVariantMap message = payload;
    // ACTION and SESSIONID go in after the payload, so they replace entries of the same name in
    // it.
    message.insert(infoKey(IK::ACTION), action);
    message.insert(infoKey(IK::SESSIONID), session);
    send(to, message, [weak, session](const QVXPCError& result) {
        if (auto self = weak.lock()) self->onSendFailed(session, result);
    });
    return session;
}

void QVTaskController::Impl::sendOnly(const QString& action, Destination to, const QString& session,
                                      const QVariantMap& payload, ErrorHandler error) {
    QVariantMap message = payload;
    message.insert(infoKey(IK::ACTION), action);
    message.insert(infoKey(IK::SESSIONID), session);
    // The wrapper lets callers pass an empty error handler, since calling an empty std::function
    // would throw.
    send(to, message, [error = std::move(error)](const QVXPCError& result) {
        if (error) error(result);
    });
}

// The name serves as the expected sender too: request stores it in the entry and onReply compares
// it with the message's SRC_NAME.
QString QVTaskController::Impl::destinationName(Destination to) {
    return QLatin1String(to == Destination::Daemon ? qv::xpc::QVXPC_PROCESS_DEVICE
                                                   : qv::xpc::QVXPC_PROCESS_DBREGISTE);
}

void QVTaskController::Impl::send(Destination to, const QVariantMap& message, ErrorHandler failed) {
    // The bus client logs a failed send (ACTION and key names only) and passes on every code but 0.
    if (to == Destination::Daemon)
        client.sendMessageToManager(message, std::move(failed));
    else
        client.sendMessageToDBREGISTE(message, std::move(failed));
}

// Finding and erasing under one lock makes this the single point where a request ends. A reply, a
// failed send and the time-out may race, but one of them gets the entry and the others get
// nullopt, so at most one outcome is reported.
std::optional<QVTaskController::Impl::Pending> QVTaskController::Impl::take(const QString& session) {
    std::optional<Pending> ended;
    {
        std::lock_guard lock(mutex);
        const auto it = dicHandler.find(session);
        if (it == dicHandler.end()) return std::nullopt;
        ended = std::move(*it);
        dicHandler.erase(it);
    }
    // Called after the mutex is released, so the bus client is not entered while the table is
    // locked.
    client.unRegisterNotice(session);
    return ended;
}

void QVTaskController::Impl::onSendFailed(const QString& session, const QVXPCError& result) {
    const auto ended = take(session);
    if (ended && ended->error) ended->error(result);
}

// Works in three stages: look up the entry under the lock, convert without it, then act on the
// verdict. A message with no session id, an unknown session or a missing or different SRC_NAME is
// ignored and leaves the request waiting.
void QVTaskController::Impl::onReply(const QVariantMap& message) {
    const auto session = reply::string(message, infoKey(IK::SESSIONID));
    if (!session) return;
    Convert convert;
    {
        std::lock_guard lock(mutex);
        const auto it = dicHandler.constFind(*session);
        if (it == dicHandler.constEnd() || it->dropped) return;
        // Only the process the request went to answers it.
        if (reply::string(message, QLatin1String(qv::xpc::SRC_NAME)) != it->destination) return;
        // Copied because the entry may be erased by a time-out or failed send once the lock is
        // released; the copy stays valid while it runs.
        convert = it->convert;
    }
    auto [verdict, deliver] = convert(message);
    switch (verdict) {
    case Verdict::Keep:
        return;
    case Verdict::Deliver:
        // The entry is taken before the handler runs, so the handler already sees pendingCount
        // without this request. If take finds nothing, another outcome came first and this reply
        // is discarded.
        if (take(*session) && deliver) deliver();
        return;
    case Verdict::Drop: {
        // The reply handler is gone; the request still ends, with its time-out.
        {
            std::lock_guard lock(mutex);
            const auto it = dicHandler.find(*session);
            if (it == dicHandler.end()) return;
            // The flag stops messages already on their way here, which may still arrive after the
            // block is unregistered. Clearing the converter also releases the caller's handler it
            // captured; the error handler stays for the time-out.
            it->dropped = true;
            it->convert = nullptr;
        }
        client.unRegisterNotice(*session);
        return;
    }
    }
}

void QVTaskController::Impl::scheduleTimeout(const QString& session, DeadlineTimer::Clock::time_point when) {
    std::weak_ptr<Impl> weak = weak_from_this();
    timer.at(when, [weak, session] {
        if (auto self = weak.lock()) self->checkTimeout(session);
    });
}

// Does nothing for a request that has already ended, so timers need no cancelling when an answer
// arrives.
void QVTaskController::Impl::checkTimeout(const QString& session) {
    {
        std::lock_guard lock(mutex);
        const auto it = dicHandler.constFind(session);
        if (it == dicHandler.constEnd()) return;
        // A call that comes before the deadline arms the timer again for the same moment instead
        // of failing the request early.
        if (DeadlineTimer::Clock::now() < it->deadline) {
            scheduleTimeout(session, it->deadline);
            return;
        }
    }
    // The lock was released above, so a reply may have ended the request in between; then take
    // returns nullopt and no time-out is reported.
    const auto ended = take(session);
    if (!ended) return;
    QVLOG_ERROR("profile request %s got no usable answer in time", qUtf8Printable(session));
    if (ended->error)
        ended->error(QVXPCError{QLatin1String(kErrorDomain), kCodeRequestTimeout,
                                QStringLiteral("QVTaskController : no answer within the request time-out")});
}

// ---- the public face ----

QVTaskController& QVTaskController::shared() {
    // Created once, also under concurrent first calls; lives until the process ends.
    static QVTaskController* instance = new QVTaskController(qv::dazu::qvCommunicateClient());
    return *instance;
}

// Impl must be owned by a shared_ptr, because request and scheduleTimeout rely on weak_from_this,
// which gives an empty pointer otherwise.
QVTaskController::QVTaskController(Client& client) : d(std::make_shared<Impl>(client)) {}

QVTaskController::~QVTaskController() = default;

Client& QVTaskController::qvXPCClient() const {
    return d->client;
}

void QVTaskController::setSelectedDeviceSource(SelectedDeviceSource source) {
    std::lock_guard lock(d->mutex);
    d->selectedDevice = std::move(source);
}

// Copies the source under the lock and calls it outside, so the source may itself call the
// controller without deadlocking on the non-recursive mutex. With no source or no device the
// result is an empty string, which the save requests then send as it is.
QString QVTaskController::selectedDeviceSerialNo() const {
    SelectedDeviceSource source;
    {
        std::lock_guard lock(d->mutex);
        source = d->selectedDevice;
    }
    if (!source) return {};
    const std::optional<QVDevice> device = source();
    return device ? device->DeviceSerialNo : QString();
}

void QVTaskController::setRequestTimeoutMs(int ms) {
    // Values below 1 become 1, so 0 or -5 means one millisecond, not an unlimited wait.
    d->timeoutMs = std::max(ms, 1);
}

int QVTaskController::requestTimeoutMs() const {
    return d->timeoutMs;
}

// A request whose reply handler was dropped still counts until its time-out. Messages sent through
// sendOnly and the long operations have no entry in the table and do not count.
int QVTaskController::pendingCount() const {
    std::lock_guard lock(d->mutex);
    return int(d->dicHandler.size());
}

// ---- shared converters ----

qint64 QVTaskController::handerOnlyErrorCode(const QVariantMap& r) {
    // A reply without an integer ERROR_CODE counts as 0; requests that must tell the two apart use
    // reply::errorCode or oneInteger instead.
    return reply::errorCode(r).value_or(0);
}

} // namespace qv::profiles
