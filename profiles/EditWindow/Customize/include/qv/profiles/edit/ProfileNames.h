#pragma once

// The names of one scanner's profiles, kept apart for each user: the typed name as it is stored, the
// test whether a name is taken and the free name proposed instead. The add and edit windows share
// these rules; they read nothing but what they are given.

#include "qv/profiles/Profile.h"

#include <QList>
#include <QString>

#include <optional>

namespace qv::profiles::profile_names {

// A profile name holds at most this many UTF-16 units.
inline constexpr int kNameLimit = 32;

// Who the current user is: the common settings' user id and the cloud account id, when known.
struct Owners {
    std::optional<QString> commonUserID;
    std::optional<QString> accountID;
};

// `name` without leading and trailing spaces and tabs; line breaks stay.
QString trimmed(const QString& name);
// Names are equal when they are canonically equivalent; letter case counts.
bool equalNames(const QString& a, const QString& b);
// Destinations 2 (service) and 3 (the maker's cloud) are the cloud-side kinds.
bool isCloudKind(qint64 kind);
// Whether a cloud-side profile belongs to the user: a service profile's user id is the account id
// without its hyphens, a cloud profile's the account id or the common user id; case is ignored. Never
// without an account id, never for other destinations.
bool ownsCloudProfile(const QVProfile& profile, const Owners& owners);

// The names that count as taken for a profile of `kind`: of a cloud kind the user's cloud-side
// profiles, else the profiles whose user id is the common user id exactly. Without a common user id
// no local name is taken, or every name when `allWithoutCommon` (the add window). The profile
// `leaveOutID` is left out (the edited profile keeps its own name).
QStringList takenNames(const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
                       const QString& leaveOutID = {}, bool allWithoutCommon = false);
bool nameTaken(const QString& name, const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
               const QString& leaveOutID = {}, bool allWithoutCommon = false);

// A free name for `name`: the name followed by "_(1)", "_(2)" and so on until one is free, the name
// cut (never inside a composed character) where the whole would pass the limit. An empty `name`
// starts from `copyBase` itself ("(1)" when that is empty too). No name counts as taken for a local
// kind without a common user id.
QString freeName(const QString& name, const QList<QVProfile>& profiles, qint64 kind, const Owners& owners,
                 const QString& copyBase = {});

} // namespace qv::profiles::profile_names
