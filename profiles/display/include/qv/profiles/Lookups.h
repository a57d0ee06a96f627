#pragma once

// Lookups of the profile windows' arrays by a text key from a control or a bus message, the order and
// filters of profile lists, a mapping over arrays, a run-once guard and localized-text lookup.

#include "qv/profiles/ComSetting.h"
#include "qv/profiles/ControlModel.h"
#include "qv/profiles/Device.h"
#include "qv/profiles/DisplayObject.h"
#include "qv/profiles/Identifiers.h"
#include "qv/profiles/LocalizedString.h"

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <functional>
#include <optional>

namespace qv::profiles {

// A decimal integer with an optional leading "+" or "-" and nothing else; nothing for an empty key,
// any other text or a number beyond int64.
std::optional<qint64> numericKey(const QString& key);
// The document-type key: 0 (Auto) is served by the Document entry (1).
std::optional<qint64> docTypeKey(const QString& key);

// The first entry whose value is the key.
std::optional<UIInfo> find(const QList<UIInfo>& list, const QString& key);
// The first application whose command is the key.
QSharedPointer<QVDisplayAppObject> find(const DisplayAppList& list, const QString& key);

// By document type (0, Auto, served by the Document entry).
std::optional<QVConfig> findConfig(const QList<QVConfig>& configs, const QString& key);
QSharedPointer<QVDisplayModeDetail> findDetail(const DisplayModeDetails& details, const QString& key);
// Scanners by serial number.
std::optional<qsizetype> deviceIndex(const QList<QVDevice>& devices, const QString& serialNo);
std::optional<QVDevice> findDevice(const QList<QVDevice>& devices, const QString& serialNo);

// Records found by a text field: profiles by ProfileID, devices by DeviceSerialNo.
template <class P>
concept ProfileLike = requires(const P& p) {
    { p.ProfileID } -> std::convertible_to<QString>;
    { p.SettingName } -> std::convertible_to<QString>;
    { p.UserID } -> std::convertible_to<QString>;
    { p.Destination } -> std::convertible_to<qint64>;
};

template <ProfileLike P> std::optional<qsizetype> profileIndex(const QList<P>& profiles, const QString& id) {
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (profiles[i].ProfileID == id) return i;
    return std::nullopt;
}
template <ProfileLike P> std::optional<P> findProfile(const QList<P>& profiles, const QString& id) {
    if (auto i = profileIndex(profiles, id)) return profiles[*i];
    return std::nullopt;
}

// Whether the current user made a profile (its UserID and Destination); asked of the profile windows' state.
using CreatedByUser = std::function<bool(const QString& userID, qint64 destination)>;

// The current user's profiles first, then the others, each group in its order.
template <ProfileLike P> QList<P> sortProfile(const QList<P>& profiles, const CreatedByUser& mine) {
    QList<P> first, rest;
    for (const P& p : profiles)
        (mine(p.UserID, p.Destination) ? first : rest).append(p);
    return first + rest;
}
template <ProfileLike P>
QList<P> filterCurrentUserProfile(const QList<P>& profiles, const CreatedByUser& mine) {
    QList<P> out;
    for (const P& p : profiles)
        if (mine(p.UserID, p.Destination)) out.append(p);
    return out;
}
// The profiles of a scanner's list, in the list's order; entries without a profile are skipped.
template <ProfileLike P> QList<P> toProfiles(const QList<QVProfileSimple>& simple, const QList<P>& profiles) {
    QList<P> out;
    for (const QVProfileSimple& s : simple)
        if (auto p = findProfile(profiles, s.ID)) out.append(*p);
    return out;
}
// Whether another profile of the common settings' user already has `name`; false without common settings.
template <ProfileLike P>
bool nameExist(const QList<P>& profiles, const QString& name, const std::optional<QString>& profileID,
               const std::optional<QVComSetting>& common) {
    if (!common) return false;
    for (const P& p : profiles)
        if (p.UserID == common->UserID && (!profileID || p.ProfileID != *profileID) && p.SettingName == name)
            return true;
    return false;
}
// The same over the cloud profiles (destinations 2 and 3) the current user made.
template <ProfileLike P>
bool nameExistForCloud(const QList<P>& profiles, const QString& name, const std::optional<QString>& profileID,
                       const CreatedByUser& mine) {
    for (const P& p : profiles) {
        if (p.Destination != 2 && p.Destination != 3) continue;
        if (mine(p.UserID, p.Destination) && (!profileID || p.ProfileID != *profileID) &&
            p.SettingName == name)
            return true;
    }
    return false;
}

// The first model when it is one of the controls whose content the scan view shows.
QSharedPointer<ControlModel> contentData(const QList<QSharedPointer<ControlModel>>& models);

template <class T, class F> auto mMap(const QList<T>& list, F transform) {
    QList<std::decay_t<decltype(transform(list.first()))>> out;
    out.reserve(list.size());
    for (const T& t : list)
        out.append(transform(t));
    return out;
}

// Runs `block` the first time `token` is seen in the process, under one process-wide lock; a block
// that calls once() again on its own thread re-enters the lock.
void once(const QString& token, const std::function<void()>& block);

inline QString localString(const QString& key) {
    return localizedString(key);
}

} // namespace qv::profiles
