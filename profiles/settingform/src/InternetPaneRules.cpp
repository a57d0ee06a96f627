/*
 * Works out what the internet pane shows and how related replies are answered, as functions of
 * their arguments alone. internetPaneView settles the service name first, then the rows, then the
 * display name, and derives the disabled and grey flags from that last value.
 */
#include "qv/profiles/settingform/InternetPaneRules.h"

namespace qv::profiles::settingform {

InternetPaneView internetPaneView(const InternetPaneFacts& f, const QList<CloudService>& services,
                                  const QString& unselected) {
    InternetPaneView v;
    // For other kinds the default view is returned with changes not set here.
    if (f.kind != 2 && f.kind != 3) return v;
    v.changes = true;
    // A missing service becomes the word none, while a stored none becomes the unselected text, so
    // only the second takes the shortcut in the display name step below.
    QString s =
        f.service ? (*f.service == QLatin1String("none") ? unselected : *f.service) : QStringLiteral("none");
    const bool mail = s == QLatin1String(kMailService) && f.docType == 1;
    if (f.kind == 3) {
        if (f.hasConfig) {
            v.folderText = f.folderTitle;
            v.folderRowShown = true;
            v.mailRowShown = false;
            v.noticeShown = false;
        } else {
            s = QStringLiteral("none");
        }
        v.officeCaption = s == QLatin1String(kFreeeService);
    } else if (mail) {
        v.folderRowShown = false;
        v.mailRowShown = true;
        v.noticeShown = f.emailAddressIsEmpty == 0;
    } else {
        v.officeCaption = s == QLatin1String(kFreeeService);
        v.folderText = f.folderTitle;
        v.folderRowShown = true;
        v.mailRowShown = false;
        v.noticeShown = false;
    }
    v.serviceName = s;
    if (s == unselected) {
        v.displayName = unselected;
    } else if (s == QLatin1String(kMailService)) {
        // With another document type the pane reads as unselected, although serviceName still
        // holds the mail service.
        v.displayName = f.docType == 1 ? s : unselected;
    } else {
        // Preset so that a service absent from the list reads as unselected; the first match in
        // the list wins.
        v.displayName = unselected;
        for (const CloudService& c : services)
            if (c.name && *c.name == s) {
                v.displayName = c.displayName;
                break;
            }
    }
    v.disconnect = s == QLatin1String(kQuickBooksService);
    v.folderButtonDisabled = v.displayName == unselected;
    v.grey = v.displayName == unselected;
    // Needed for kind 3 with a configuration, where the folder row was switched on above even for
    // mail.
    if (v.displayName == QLatin1String(kMailService)) v.folderRowShown = false;
    return v;
}

InternetRowColumns internetRowColumns(bool spanish) {
    return spanish ? InternetRowColumns{4, 164, 239} : InternetRowColumns{-2, 158, 243};
}

QString folderResultPath(const QString& path, const QString& service) {
    // An empty path becomes a slash, except for the listed services, which keep it empty.
    if (!path.isEmpty()) return path;
    static const QStringList kKeepEmpty{QStringLiteral("freee"), QStringLiteral("スマート証憑管理"),
                                        QStringLiteral("DummyIsvArm")};
    return kKeepEmpty.contains(service) ? QString() : QStringLiteral("/");
}

DefaultProfileAnswer defaultProfileAnswer(const std::optional<QVariantMap>& userInfo, bool isSuccess,
                                          const QString& profileID) {
    if (!userInfo) return DefaultProfileAnswer::CloseOnly;
    if (isSuccess) {
        // The first entry with an integer prof_type of 1 decides. If its ID is 3 and profileID is
        // 7, the answer is RestoreAlreadyExisted, even when a later entry has ID 7.
        for (const QVariant& v : userInfo->value(QStringLiteral("profiles")).toList()) {
            const QVariantMap p = v.toMap();
            const QVariant type = p.value(QStringLiteral("prof_type"));
            const bool integer = type.typeId() == QMetaType::Int || type.typeId() == QMetaType::LongLong;
            if (!integer || type.toLongLong() != 1) continue;
            // Only the first default profile counts.
            const QString id = p.value(QStringLiteral("prof_id")).toString();
            return !profileID.isEmpty() && id == profileID ? DefaultProfileAnswer::GoOn
                                                           : DefaultProfileAnswer::RestoreAlreadyExisted;
        }
        return DefaultProfileAnswer::GoOn;
    }
    constexpr qint64 kNotFound = 0x10404;
    const QVariant code = userInfo->value(QStringLiteral("cloud_error_code"));
    const bool integer = code.typeId() == QMetaType::Int || code.typeId() == QMetaType::LongLong;
    // A missing or non-integer code goes on, just as kNotFound does.
    if (integer && code.toLongLong() != kNotFound) return DefaultProfileAnswer::RestoreCommunicationFailed;
    return DefaultProfileAnswer::GoOn;
}

std::optional<double> sendOnlyImageShift(double height) {
    // The shift and the upper end of its band add up to 68: 34 + 34, 51 + 17, 68 + 0. Heights up
    // to 17 or above 68 give no shift.
    if (height > 17 && height <= 34) return 34;
    if (height > 34 && height <= 51) return 17;
    if (height > 51 && height <= 68) return 0;
    return std::nullopt;
}

bool sendOnlyImageHidden(bool createByUser, bool modelHidden, const std::optional<QString>& service,
                         qint64 docType) {
    // The order counts: the creator is checked before the service, and modelHidden decides only
    // when no rule has hidden the option.
    if (!createByUser) return true;
    if (!service) return modelHidden;
    if (*service == QLatin1String("none") || *service == QLatin1String(kMailService)) return true;
    if (*service == QLatin1String("Evernote") && docType != 2) return true;
    return modelHidden;
}

} // namespace qv::profiles::settingform
