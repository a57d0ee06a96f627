/*
 * Converts between notification values and their raw names; both directions read one array
 * generated from the shared table, so they can't drift apart.
 */
#include "dazu/common/Routes/NotificationInfo.h"

#include <QHash>

namespace qv::dazu {

namespace {
constexpr const char* kNames[] = {
#define QV_NOTIFICATION_NAME(name, raw) raw,
    QV_NOTIFICATION_INFO_TABLE(QV_NOTIFICATION_NAME)
#undef QV_NOTIFICATION_NAME
};
// Enum values index the array, so its length must equal the count that the reverse lookup loops
// over.
static_assert(std::size(kNames) == kNotificationInfoCount);
} // namespace

QString rawValue(NotificationInfo info) {
    return QString::fromLatin1(kNames[static_cast<int>(info)]);
}

// The map is built once, at the first call; an unknown name gives nullopt.
std::optional<NotificationInfo> notificationInfoFromRaw(const QString& raw) {
    static const QHash<QString, NotificationInfo> byName = [] {
        QHash<QString, NotificationInfo> map;
        for (int i = 0; i < kNotificationInfoCount; ++i)
            map.insert(QString::fromLatin1(kNames[i]), static_cast<NotificationInfo>(i));
        return map;
    }();
    const auto it = byName.constFind(raw);
    if (it == byName.constEnd()) return std::nullopt;
    return *it;
}

} // namespace qv::dazu
