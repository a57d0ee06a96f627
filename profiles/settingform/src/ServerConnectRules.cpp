/*
 * Checks the user name and domain entered for a server connection and returns the field to
 * correct, or nullopt when both pass.
 */
#include "qv/profiles/settingform/ServerConnectRules.h"

#include "qv/profiles/DeviceCodes.h"

namespace qv::profiles::settingform {

bool userNameUnitAllowed(char16_t u, qint64 deviceType) {
    // Code units from 127 up pass for any device type, so the lists below only restrict the range
    // beneath.
    if (u >= 127) return true;
    if (u < 32) return false;
    if ((u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')) return true;
    switch (u) {
    case '!':
    case '#':
    case '(':
    case ')':
    case '-':
    case '.':
    case '_':
    case '`':
    case '{':
    case '}':
        return true;
    case '@':
        return deviceType == qint64(QVDeviceType::Harrier);
    default:
        return false;
    }
}

std::optional<ServerField> serverCredentialsCheck(const QString& user, bool useDomain, const QString& domain,
                                                  qint64 deviceType) {
    if (user.startsWith(u'.') || user.endsWith(u'.')) return ServerField::UserName;
    // The character check covers these two device types; for others only the dots at either end
    // and the rules under useDomain apply.
    if (deviceType == qint64(QVDeviceType::Condor) || deviceType == qint64(QVDeviceType::Harrier))
        for (QChar c : user)
            if (!userNameUnitAllowed(c.unicode(), deviceType)) return ServerField::UserName;
    if (useDomain) {
        for (QChar c : domain) {
            const char16_t u = c.unicode();
            const bool ok = u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') ||
                            (u >= 'a' && u <= 'z');
            if (!ok) return ServerField::Domain;
        }
        // Reaching the limit already fails: if it were 20, 12 + 8 would be refused, with the user
        // name as the field reported.
        if (user.size() + domain.size() >= kServerUserDomainLimit) return ServerField::UserName;
    }
    return std::nullopt;
}

bool notNeedAuthInfo(const QString& user, const QString& password, bool useDomain, const QString& domain) {
    // A typed domain counts only while useDomain is set.
    return user.isEmpty() && password.isEmpty() && !(useDomain && !domain.isEmpty());
}

} // namespace qv::profiles::settingform
