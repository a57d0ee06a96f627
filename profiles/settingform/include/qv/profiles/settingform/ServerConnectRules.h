#pragma once

// The checks of the network-folder connection window's OK: which user-name characters a model
// accepts, the domain's characters and the combined length, and whether the record needs no
// credentials at all.

#include <QString>

#include <optional>

namespace qv::profiles::settingform {

inline constexpr int kServerUserMaxLength = 63;     // user name and domain fields
inline constexpr int kServerPasswordMaxLength = 64; // printable ASCII
inline constexpr int kServerUserDomainLimit = 64;   // user name + domain must stay below

// Whether `unit` may stand in a user name for `deviceType` (checked for Condor and Harrier only).
bool userNameUnitAllowed(char16_t unit, qint64 deviceType);

// The field that gets the focus after a refused OK.
enum class ServerField { UserName, Domain };
// The first failing check of OK, or none when the credentials may be committed.
std::optional<ServerField> serverCredentialsCheck(const QString& user, bool useDomain, const QString& domain,
                                                  qint64 deviceType);
// True when user name and password are empty and no non-empty domain is used.
bool notNeedAuthInfo(const QString& user, const QString& password, bool useDomain, const QString& domain);

} // namespace qv::profiles::settingform
