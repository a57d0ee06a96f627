/*
 * Turns raw integers into the window and action enums, names a window ID, and decides whether two
 * window-action parameters are equal. The equality operator compares IDs, action and modal flag
 * exactly and hands error and param to the compareParam overloads. Those are lenient: an absent
 * side or a mismatch of type counts as a match, so a true result does not prove the same content.
 */
#include "qv/profiles/store/ProfileCommonTypes.h"

#include "qv/plist/QtPlist.h"
#include "qv/profiles/BaseStruct.h"

namespace qv::profiles {

// A raw value from 0 up to and including none is accepted, so none must stay the highest
// enumerator.
std::optional<QVProfileWndID> profileWndID(qint64 raw) {
    if (raw < 0 || raw > qint64(QVProfileWndID::none)) return std::nullopt;
    return QVProfileWndID(raw);
}

std::optional<QVProfileWndAction> profileWndAction(qint64 raw) {
    if (raw < 0 || raw > qint64(QVProfileWndAction::none)) return std::nullopt;
    return QVProfileWndAction(raw);
}

// The enum value is the index into names, so a new window needs its entry at the same position; a
// value outside the table gives a null string.
QString caseName(QVProfileWndID id) {
    static const char* const names[] = {"Scan",
                                        "Scanning",
                                        "AddProfile",
                                        "EditProfile",
                                        "Detail",
                                        "DetailOther",
                                        "DetailTitle",
                                        "DetailFileFormat",
                                        "DeleteProfileWnd",
                                        "EMailSetting",
                                        "DetailNetworkInfoWnd",
                                        "OfficeDetailFileFormat",
                                        "error",
                                        "none"};
    const auto i = static_cast<qint64>(id);
    return i >= 0 && i < qint64(std::size(names)) ? QLatin1String(names[i]) : QString();
}

bool WndActionParam::compareParam(const QVariant& a, const QVariant& b) {
    // Absence matches anything, so the relation is not transitive: 1 matches an invalid value,
    // which matches 2, yet 1 does not match 2.
    if (!a.isValid() || !b.isValid()) return true;
    if (qv::plist::variantIsInteger(a) && qv::plist::variantIsInteger(b))
        return a.toLongLong() == b.toLongLong();
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString() == b.toString();
    const int errorType = qMetaTypeId<WndActionError>();
    if (a.userType() == errorType && b.userType() == errorType)
        return compareParam(a.value<WndActionError>(), b.value<WndActionError>());
    if (a.typeId() == QMetaType::QVariantMap && b.typeId() == QMetaType::QVariantMap)
        return compareDictionaries(a.toMap(), b.toMap());
    return true;
}

bool WndActionParam::compareParam(const std::optional<WndActionError>& a,
                                  const std::optional<WndActionError>& b) {
    if (!a || !b) return true;
    // Two errors differ only when they share a kind other than Kind::other and their contents
    // differ.
    if (a->kind != b->kind || a->kind == WndActionError::Kind::other) return true;
    return *a == *b;
}

bool operator==(const WndActionParam& a, const WndActionParam& b) {
    return a.openID == b.openID && a.closeID == b.closeID && a.activeID == b.activeID &&
           a.action == b.action && a.modal == b.modal && WndActionParam::compareParam(a.error, b.error) &&
           WndActionParam::compareParam(a.param, b.param);
}

} // namespace qv::profiles
